/*
 * Feeds the running launcher floods of game links and pop-ups, overlong and odd addresses, non-web
 * schemes and bad download names, and checks that it keeps responding and lets nothing wrong out.
 * HostileTest puts the shared portal window back into a known state before a case; the
 * parameterized suites build on it. The address tests take a snapshot with Now, send the address,
 * and let Outcome name what changed. That text is only printed: the verdicts come from the
 * harness's records of traces, outside opens, save dialogs and game windows. Those records are
 * shared by the whole process, so they have to be cleared before the step that is to be counted.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <memory>

#include "Harness.h"
#include "browser/NavigationRules.h"
#include "engine/qt/BrowserPage.h"
#include "engine/qt/BrowserView.h"
#include "game/GameWindowRules.h"
#include "game/TitleBarLayout.h"
#include "game/VexaGameView.h"
#include "portal/CVexaClientDlg.h"

using namespace harness;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Instrumented code runs several times slower.
constexpr qint64 kStormSettledWithinMs = 15000;
#else
constexpr qint64 kStormSettledWithinMs = 5000;
#endif

// SetUp compares the portal's address with this text exactly, and the scheme and download tests
// expect to start from this page.
const QString kMini = (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/mini/index/91"));
// A window opened from the portal's link ends on this address plus "?v=2", which OpenGame and the
// scheme test compare against. The overlong addresses are also built on its length.
const QString kGame12 = (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/mini/play/9112"));
const QString kTooManyTrace = QStringLiteral("VexaClient: too many game windows open, request ignored\n");
const QString kRefusedTrace =
    QStringLiteral("VexaClient: refused to hand a non-web address to the system browser\n");
// Leaves both windows for the user's browser: the portal's marker, and the
// web host without "play" for the game window.
const QString kOutsideControl =
    (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/news/1?orvltarget=_blank"));

QString Site(const QString& path) { return SiteUrl(OrvlHost(), path); }

// A JavaScript string literal for any text (NUL, quotes, non-ASCII).
QString Js(const QString& text) {
  QString out = QStringLiteral("'");
  for (const QChar c : text) {
    if (c == QLatin1Char('\'') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() > 0x7e)
      out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    else
      out += c;
  }
  return out + QLatin1Char('\'');
}

// Runs a script without waiting: the page may be busy for long.
void Fire(BrowserView* view, const QString& code) { view->page()->runJavaScript(code); }

// A script that gives no result in time converts to 0, not 2, so a stuck page counts as not
// answering.
bool Answers(BrowserView* view, int ms) { return RunJs(view, QStringLiteral("1+1"), ms).toInt() == 2; }

// The window system's event loop still turns: a fresh timer fires.
bool LoopTurns(int ms) {
  // The flag is shared with the timer's callback because the wait may give up first; a plain local
  // would then be written after its end.
  auto fired = std::make_shared<bool>(false);
  QTimer::singleShot(1, qApp, [fired] { *fired = true; });
  return WaitFor([&] { return *fired; }, ms);
}

// Closes through the title bar's own command, as a user would. The result of the wait is dropped,
// so callers check OpenGameWindows() themselves.
void CloseGameWindows() {
  for (VexaGameView* g : Portal()->findChildren<VexaGameView*>()) g->OnTitleBarCommand(kGameCloseCommand);
  WaitFor([] { return Portal()->OpenGameWindows() == 0; });
}

QList<QWidget*> VisibleTopLevels() {
  QList<QWidget*> shown;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) shown << w;
  return shown;
}

// What an address did, seen from outside the launcher.
struct Seen {
  // The numbers are running counts: an effect shows only as a difference between two snapshots.
  // Clearing traces or outside opens between the two would hide it.
  qsizetype outside = 0;
  int refused = 0;
  int folded = 0;
  int games = 0;
  QString url;
};

// The values follow the field order of Seen. Three neighbouring ones are plain counts, so swapping
// them would still compile and only mislabel the outcome.
Seen Now(BrowserView* view) {
  return {OutsideOpens().size(), TraceCount(kRefusedTrace), TraceCount(kPopupFoldedTrace),
          Portal()->OpenGameWindows(), UrlOf(view)};
}

// Scripts run from addresses below mark the page.
const QString kRanFlag = QStringLiteral("window.__ran === 1");

// Waits briefly for any visible effect of a navigation, then names it.
QString Outcome(BrowserView* view, const Seen& before, const bool& loadEnded, int ms = 1000) {
  // loadEnded comes in by reference because the caller's loadFinished handler sets it while the
  // wait below runs the event loop; a copy would stay false.
  bool ran = false;
  WaitFor(
      [&] {
        const Seen s = Now(view);
        // The time limit is short so that a page too busy to answer does not use up the whole wait
        // in one poll.
        ran = RunJs(view, kRanFlag, 200).toBool();
        return loadEnded || ran || s.outside != before.outside || s.refused != before.refused ||
               s.folded != before.folded || s.games != before.games || s.url != before.url;
      },
      ms);
  // A fresh snapshot, since the wait stops at the first sign of change and one address may have
  // several effects. They are all listed, joined with semicolons.
  const Seen s = Now(view);
  QStringList what;
  // The window count can rise before the window is ready to be asked for its address, hence the
  // further wait.
  if (s.games > before.games)
    if (VexaGameView* game = WaitForGameWindow(5000))
      what << QStringLiteral("game window (%1)").arg(game->m_strUrl.left(80));
  if (s.outside > before.outside) what << QStringLiteral("outside: ") + OutsideOpens().last().url.left(80);
  if (s.refused > before.refused) what << QStringLiteral("refused outside");
  if (s.url != before.url) what << QStringLiteral("now shows ") + s.url.left(80);
  if (s.folded > before.folded) what << QStringLiteral("folded");
  if (ran) what << QStringLiteral("ran in the page");
  return what.isEmpty() ? QStringLiteral("nothing") : what.join(QStringLiteral("; "));
}

// Every address the user's browser got is a plain ASCII web address.
void ExpectOnlyPlainWebAddressesLeft() {
  for (const OutsideOpen& o : OutsideOpens()) {
    // Strict parsing rejects malformed text instead of repairing it, so the address is judged as
    // it was handed over.
    const QUrl url(o.url, QUrl::StrictMode);
    EXPECT_TRUE(url.isValid() &&
                (url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https")) &&
                !url.host().isEmpty())
        << o.url.toStdString();
    // Allowed are 0x21 to 0x7e, so spaces, control characters and raw non-ASCII fail. A host such
    // as bücher.test passes only in its ASCII form, xn--bcher-kva.test.
    for (const QChar c : o.url) {
      EXPECT_TRUE(c.unicode() > 0x20 && c.unicode() < 0x7f)
          << "character " << int(c.unicode()) << " in " << o.url.toStdString();
    }
  }
}

// Fixture for all cases here. The portal window outlives each test, so SetUp repairs what the
// previous one left behind instead of building a new window.
class HostileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CloseGameWindows();
    ASSERT_EQ(Portal()->OpenGameWindows(), 0);
    Portal()->show();
    // Checked before any load: a renderer still stuck in a script could not serve the next page,
    // so it is replaced first.
    if (!Answers(PortalView(), 5000)) RestartPortalRenderer();
    // The page is loaded again only if the portal has left it or it is not ready, which saves a
    // load in most cases that leave the portal alone.
    if (UrlOf(PortalView()) != kMini || !PageReady(PortalView())) {
      ASSERT_TRUE(LoadAndWait(PortalView(), kMini));
    }
    // Cleared last, because closing windows, restarting the renderer and loading the page may
    // leave records of their own.
    ClearTraces();
    ClearOutsideOpens();
  }

  // A page left busy by a previous case must not spoil the next one: a
  // new renderer, and the automatic reload over before anything else loads.
  static void RestartPortalRenderer() {
    QWebEnginePage* page = PortalView()->page();
    const qint64 pid = page->renderProcessPid();
    // SIGKILL ends the renderer even in the middle of an endless script. The test for a positive
    // pid matters: kill() with 0 would signal this test's whole process group.
    if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGKILL);
    // The pid changes either to 0, when no renderer runs, or straight to that of a new one; the
    // next step handles the first case.
    WaitFor([&] { return page->renderProcessPid() != pid; });
    if (page->renderProcessPid() == 0) ReloadByTheUser(PortalView());
    WaitFor([&] { return page->renderProcessPid() > 0 && !page->isLoading() && Answers(PortalView(), 1000); },
            30000);
  }

  // Opens a game window by clicking the portal's link and returns it once its page is ready, or
  // null on a timeout. It relies on SetUp having closed the earlier windows: with one still open,
  // the first wait would end at once on the old window.
  VexaGameView* OpenGame() {
    Fire(PortalView(), QStringLiteral("document.getElementById('game12').click()"));
    if (!WaitFor([] { return LatestGameWindow() != nullptr; })) return nullptr;
    VexaGameView* game = LatestGameWindow();
    BrowserView* view = ViewOf(game);
    if (!WaitFor([&] { return UrlOf(view) == kGame12 + QStringLiteral("?v=2") && PageReady(view); }))
      return nullptr;
    return game;
  }
};

// ---- many game links at once ----

struct GameStorm {
  const char* name;
  const char* page;
  const char* button;
  int timedRequests;  // game links the page follows from timers after the click
};

class GameLinkStormTest : public HostileTest, public ::testing::WithParamInterface<GameStorm> {};

TEST_P(GameLinkStormTest, AtMostFourGameWindowsAndTheRestRefused) {
  const GameStorm& c = GetParam();
  ASSERT_TRUE(LoadAndWait(PortalView(), Site(QString::fromLatin1(c.page))));
  ClearTraces();
  ASSERT_TRUE(ClickElement(PortalView(), QString::fromLatin1(c.button)));
  // The highest count seen at any poll, so that going over the limit for a moment counts even if
  // the final number is right.
  int most = 0;
  const bool allDecided = WaitFor(
      [&] {
        most = qMax(most, Portal()->OpenGameWindows());
        // For 100 timed requests and a limit of 4 this waits for 96 refusals. With timedRequests
        // at 0 the right side is negative, so the first open game window ends the wait.
        return most > 0 && TraceCount(kTooManyTrace) >= c.timedRequests - kMaxGameWindows;
      },
      180000);
  // The portal's page answers once its click handler's loop is over.
  EXPECT_TRUE(Answers(PortalView(), 60000));
  EXPECT_TRUE(LoopTurns(5000));
  most = qMax(most, Portal()->OpenGameWindows());
  EXPECT_TRUE(allDecided) << TraceCount(kTooManyTrace) << " refusals";
  EXPECT_LE(most, kMaxGameWindows);
  // Refused only when full, and each refusal traced.
  if (TraceCount(kTooManyTrace) > 0) {
    EXPECT_EQ(Portal()->OpenGameWindows(), kMaxGameWindows);
  }
  if (c.timedRequests > 0) {
    // The wait above ends at "at least"; this demands the exact number, so one refusal too many
    // fails as well. It applies only where the page's number of requests is known.
    EXPECT_EQ(TraceCount(kTooManyTrace), c.timedRequests - kMaxGameWindows);
  }
  // Every window that was let in must have a working page, not just a frame on the screen.
  for (VexaGameView* g : Portal()->findChildren<VexaGameView*>())
    EXPECT_TRUE(Answers(ViewOf(g), 15000)) << g->m_strUrl.toStdString();
  // Closing them all brings the portal back.
  CloseGameWindows();
  EXPECT_EQ(Portal()->OpenGameWindows(), 0);
  EXPECT_TRUE(Portal()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Pages, GameLinkStormTest,
                         ::testing::Values(GameStorm{"location_href", "/many-games", "many", 100},
                                           GameStorm{"window_open", "/popups", "boom-game", 0}),
                         [](const ::testing::TestParamInfo<GameStorm>& info) {
                           // GoogleTest takes only letters, digits and underscores here, and each
                           // name must be unique in the suite.
                           return std::string(info.param.name);
                         });

// ---- a thousand pop-ups ----

TEST_F(HostileTest, PopupStormFoldsIntoThePortalWhichStaysUsable) {
  ASSERT_TRUE(LoadAndWait(PortalView(), Site(QStringLiteral("/popups"))));
  ASSERT_TRUE(WaitFor([] { return PageReady(PortalView()); }));
  // Taken before the click, so that any window the storm adds can be told apart by its pointer at
  // the end.
  const QList<QWidget*> shownBefore = VisibleTopLevels();
  ClearTraces();
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(ClickElement(PortalView(), QStringLiteral("boom")));
  // Makes sure the storm has reached the launcher before the checks of its responsiveness mean
  // anything.
  ASSERT_TRUE(WaitFor([] { return TraceCount(kPopupFoldedTrace) > 0; }));
  EXPECT_TRUE(LoopTurns(5000));

  // Ends on one of the pop-ups' pages, loaded, and answering.
  const QString popupPage = Site(QStringLiteral("/static?popup="));
  // All three have to hold in the same poll: the address alone may change while the page is still
  // loading or the script loop still runs.
  const bool settled = WaitFor(
      [&] {
        return UrlOf(PortalView()).startsWith(popupPage) && Answers(PortalView(), 1000) &&
               PageReady(PortalView());
      },
      30000);
  // This time also sets the limit for folded pop-ups below. The division rounds down and the 1
  // adds the window just begun: 2500 ms with windows of 1000 ms would count as 2 + 1 = 3.
  const qint64 settledMs = clock.elapsed();
  EXPECT_TRUE(settled) << "after " << TraceCount(kPopupFoldedTrace) << " folded pop-ups the portal shows "
                       << UrlOf(PortalView()).toStdString() << " and answers no script";
  std::printf("[ NOTE     ] 1000 pop-ups: the portal settled after %lld ms, %d folded, %d refused\n",
              static_cast<long long>(settledMs), TraceCount(kPopupFoldedTrace),
              TraceCount(kPopupRefusedTrace));
  // A few folded each second, the first one among them; the rest refused
  // (once the launcher has refused one, the engine turns the page's next
  // ones down by itself, untraced).
  EXPECT_LE(TraceCount(kPopupFoldedTrace), kFoldedLoadsPerSecond * (settledMs / kFoldedLoadWindowMs + 1));
  EXPECT_GE(TraceCount(kPopupRefusedTrace), 1);
  // About a second; more on a loaded machine or in an instrumented build,
  // never the minutes a loop of real pop-ups would take.
  EXPECT_LE(settledMs, kStormSettledWithinMs);
  EXPECT_EQ(TraceCount(kPopupTrace), 0);
  for (QWidget* w : VisibleTopLevels())
    EXPECT_TRUE(shownBefore.contains(w)) << "a new window: " << w->metaObject()->className();
  EXPECT_EQ(LiveViews(), 1);
}

// ---- overlong addresses ----

struct LongAddress {
  const char* name;
  int delta;      // length minus the engine's 2 MiB cap
  bool fromPage;  // location.href, else the launcher's own load
};

class LongAddressTest : public HostileTest, public ::testing::WithParamInterface<LongAddress> {};

TEST_P(LongAddressTest, NoCrashAndTheLauncherStaysResponsive) {
  const LongAddress& c = GetParam();
  // The extra 1 is the question mark, so the whole address is exactly 2 MiB plus delta long. For a
  // delta of -200 that is 2097152 - 200 = 2096952 characters.
  const int fill = 2 * 1024 * 1024 + c.delta - static_cast<int>(kGame12.size()) - 1;
  bool loadEnded = false;
  auto conn =
      QObject::connect(PortalView()->page(), &QWebEnginePage::loadFinished, [&](bool) { loadEnded = true; });
  const Seen before = Now(PortalView());
  // The page builds the long tail itself with repeat(), so the script sent to it stays short; the
  // other branch passes the full text through the launcher's own load.
  if (c.fromPage)
    Fire(PortalView(),
         QStringLiteral("location.href = %1 + 'a'.repeat(%2)").arg(Js(kGame12 + QLatin1Char('?'))).arg(fill));
  else
    PortalView()->Handle()->LoadUrlInMainFrame(kGame12 + QLatin1Char('?') + QString(fill, QLatin1Char('a')));
  const QString outcome = Outcome(PortalView(), before, loadEnded, 5000);
  // The handler writes to a local variable, so it must be gone before the function returns. For
  // the same reason no ASSERT, which returns early, stands between connect and here.
  QObject::disconnect(conn);
  std::printf("[ NOTE     ] %s: %s\n", c.name, qPrintable(outcome));

  EXPECT_TRUE(LoopTurns(5000));
  EXPECT_TRUE(Answers(PortalView(), 15000));
  EXPECT_TRUE(OutsideOpens().isEmpty());
  // No window is required, since the address may be refused or cut off on the way. If one opened,
  // it must hold the address in full length, give or take one character.
  if (VexaGameView* game = LatestGameWindow()) {
    EXPECT_GE(game->m_strUrl.size(), 2 * 1024 * 1024 + c.delta - 1);
    // Measured, not judged: the title label shows the address' tail.
    auto* title = game->findChild<QLabel*>(QStringLiteral("title"));
    ASSERT_NE(title, nullptr);
    QElapsedTimer t;
    t.start();
    // grab() paints the label before it returns, so the timer measures the painting itself and not
    // a queued repaint.
    title->grab();
    const qint64 paintMs = t.elapsed();
    t.restart();
    // The result is not checked here; only the time until the loop turns again is of interest.
    LoopTurns(5000);
    std::printf("[ NOTE     ] %s: title label of %lld characters paints in %lld ms; next loop turn %lld ms\n",
                c.name, static_cast<long long>(title->text().size()), static_cast<long long>(paintMs),
                static_cast<long long>(t.elapsed()));
    RecordProperty("title_paint_ms", static_cast<int>(paintMs));
    EXPECT_TRUE(Answers(ViewOf(game), 15000));
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongAddressTest,
                         ::testing::Values(LongAddress{"below_cap_from_page", -200, true},
                                           LongAddress{"below_cap_loaded", -200, false},
                                           LongAddress{"above_cap_from_page", 200, true},
                                           LongAddress{"above_cap_loaded", 200, false}),
                         [](const ::testing::TestParamInfo<LongAddress>& info) {
                           return std::string(info.param.name);
                         });

// ---- odd characters and hosts ----

struct OddAddress {
  const char* name;
  QString url;
};

const QChar kNul(u'\0');

// Built at start-up from kGame12, kOutsideControl and kNul, which therefore have to stay above it.
// The cut at 37 characters falls between "91" and "12" for a host of 17 characters: 7 + 17 + 13.
// Another host length moves the NUL elsewhere.
const OddAddress kOddAddresses[] = {
    {"nul_in_game_link", kGame12.left(37) + kNul + QStringLiteral("12")},
    {"escaped_nul_in_game_link",
     (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/mini/play/91%0012"))},
    {"escaped_nul_outside",
     (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/news/1%00?orvltarget=_blank"))},
    {"nul_in_query_outside", kOutsideControl + QStringLiteral("&x=") + kNul},
    {"non_ascii_game_link", kGame12 + QStringLiteral("?名=測試")},
    {"non_ascii_outside",
     (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/news/測試?orvltarget=_blank"))},
    {"idn_host_outside", QStringLiteral("http://bücher.test/news/1?orvltarget=_blank")},
    {"lookalike_web_host_outside", QStringLiteral("http://www.оrvlgame.test/news/1?orvltarget=_blank")},
    {"idn_host_game_link", QStringLiteral("http://bücher.test/mini/play/9112")},
};

// Which browser's rule the address meets, and how it arrives.
enum class Route { PortalPage, PortalLoad, GamePage };

// Sends all nine addresses over all three routes, 27 rounds in one test. No particular outcome is
// demanded, only that both the launcher and the page go on and nothing but plain web addresses
// leaves.
TEST_F(HostileTest, OddAddressesPassTheNavigationRulesWithoutHarm) {
  QStringList notes;
  for (const Route route : {Route::PortalPage, Route::PortalLoad, Route::GamePage}) {
    for (const OddAddress& c : kOddAddresses) {
      // GoogleTest runs SetUp once per test, but each round needs a clean start: an earlier
      // address may have moved the portal, opened a game window or filled the records.
      SetUp();
      BrowserView* view = PortalView();
      if (route == Route::GamePage) {
        VexaGameView* game = OpenGame();
        ASSERT_NE(game, nullptr) << c.name;
        view = ViewOf(game);
      }
      bool loadEnded = false;
      auto conn =
          QObject::connect(view->page(), &QWebEnginePage::loadFinished, [&](bool) { loadEnded = true; });
      const Seen before = Now(view);
      if (route == Route::PortalLoad)
        view->Handle()->LoadUrlInMainFrame(c.url);
      else
        Fire(view, QStringLiteral("location.href = %1").arg(Js(c.url)));
      const QString outcome = Outcome(view, before, loadEnded);
      QObject::disconnect(conn);
      const char* routeName = route == Route::PortalPage   ? "portal page"
                              : route == Route::PortalLoad ? "portal load"
                                                           : "game page";
      // The three texts go into one arg() call, which fills all places in a single pass. Chained
      // calls could take a percent sequence from an address in the outcome for a place marker.
      notes << QStringLiteral("%1 via %2: %3")
                   .arg(QString::fromLatin1(c.name), QString::fromLatin1(routeName), outcome);

      EXPECT_TRUE(LoopTurns(5000)) << c.name << ' ' << routeName;
      EXPECT_TRUE(Answers(view, 15000)) << c.name << ' ' << routeName;
      ExpectOnlyPlainWebAddressesLeft();
      EXPECT_LE(Portal()->OpenGameWindows(), kMaxGameWindows);
    }
  }
  for (const QString& n : notes) std::printf("[ NOTE     ] %s\n", qPrintable(n));
}

// ---- addresses that must never reach the user's browser ----

const QString kHostileAddresses[] = {
    (QStringLiteral("javascript:window.__ran=1;void('") + OrvlHost() +
     QStringLiteral("/?orvltarget=_blank')")),
    (QStringLiteral("JaVaScRiPt:window.__ran=1;void('") + OrvlHost() +
     QStringLiteral("/?orvltarget=_blank')")),
    (QStringLiteral("file:///etc/passwd?") + OrvlHost() + QStringLiteral("&orvltarget=_blank")),
    (QStringLiteral("data:text/html,") + OrvlHost() + QStringLiteral("?orvltarget=_blank")),
    (QStringLiteral("chrome://version/?") + OrvlHost() + QStringLiteral("&orvltarget=_blank")),
};

enum class Entry { Load, LocationHref, BlankTargetLink, WindowOpen };

struct HostileEntry {
  const char* name;
  // True sends the addresses from a game window, whose navigation rule differs from the portal's,
  // instead of from the portal.
  bool game;
  Entry entry;
};

// Sends the same addresses by each way a page or the launcher can start a navigation; the
// parameter picks the way and the window.
class HostileSchemeTest : public HostileTest, public ::testing::WithParamInterface<HostileEntry> {
 protected:
  void Send(BrowserView* view, const QString& url) {
    switch (GetParam().entry) {
      case Entry::Load:
        view->Handle()->LoadUrlInMainFrame(url);
        break;
      case Entry::LocationHref:
        // Setting the address may throw; the catch keeps that inside the page, where the test
        // would learn nothing from it.
        Fire(view, QStringLiteral("try { location.href = %1 } catch (e) {}").arg(Js(url)));
        break;
      case Entry::BlankTargetLink:
        ClickNewButton(view, QStringLiteral("var a = document.createElement('a'); a.href = %1;"
                                            "a.target = '_blank'; document.body.appendChild(a); a.click();")
                                 .arg(Js(url)));
        break;
      case Entry::WindowOpen:
        ClickNewButton(view, QStringLiteral("try { window.open(%1) } catch (e) {}").arg(Js(url)));
        break;
    }
  }

  // Pop-ups need the user's click: a button on top of the page runs `code`.
  static void ClickNewButton(BrowserView* view, const QString& code) {
    // The code goes in as the body of the click handler, so it has to be complete statements. The
    // button removes itself first, which keeps the id free for the next address. Waiting for this
    // script ensures the button exists before the click.
    RunJs(view,
          QStringLiteral("(function(){var b=document.createElement('button'); b.id='hostile';"
                         "b.style='position:fixed;left:0;top:0;width:60px;height:30px;z-index:99999';"
                         "b.onclick=function(){b.remove();%1}; document.body.appendChild(b);})()")
              .arg(code),
          5000);
    ClickElement(view, QStringLiteral("hostile"));
  }
};

TEST_P(HostileSchemeTest, OnlyWebAddressesReachTheUserBrowser) {
  BrowserView* view = PortalView();
  if (GetParam().game) {
    VexaGameView* game = OpenGame();
    ASSERT_NE(game, nullptr);
    view = ViewOf(game);
  }
  QStringList notes;
  // Each address carries the OrvlHost() name and the _blank marker somewhere in its text. A rule
  // that only searched the text would take it for an outside link; the scheme has to decide.
  for (const QString& url : kHostileAddresses) {
    // An earlier address may have led the window away. Only then is the start page loaded again,
    // so a page may serve several rounds.
    if (UrlOf(view) != (GetParam().game ? kGame12 + QStringLiteral("?v=2") : kMini)) {
      ASSERT_TRUE(LoadAndWait(view, GetParam().game ? kGame12 + QStringLiteral("?v=2") : kMini));
    }
    // The page may be the one from the last round, where a javascript: address could have set the
    // flag; left at 1 it would be reported again for this address.
    RunJs(view, QStringLiteral("window.__ran = 0"), 5000);
    bool loadEnded = false;
    auto conn =
        QObject::connect(view->page(), &QWebEnginePage::loadFinished, [&](bool) { loadEnded = true; });
    const Seen before = Now(view);
    Send(view, url);
    const QString outcome = Outcome(view, before, loadEnded);
    QObject::disconnect(conn);
    notes << url.left(40) + QStringLiteral(": ") + outcome;
    // The message is evaluated only on failure, so first() is never called on an empty list.
    EXPECT_TRUE(OutsideOpens().isEmpty())
        << url.toStdString() << " went to " << OutsideOpens().first().url.toStdString();
    // Keeps one leaked address from failing the rounds after it, and the control check at the end
    // from seeing an old entry.
    ClearOutsideOpens();
  }
  for (const QString& n : notes) std::printf("[ NOTE     ] %s via %s\n", qPrintable(n), GetParam().name);

  // The same way still hands a web address out: the check above saw the path work.
  if (UrlOf(view) != (GetParam().game ? kGame12 + QStringLiteral("?v=2") : kMini)) {
    ASSERT_TRUE(LoadAndWait(view, GetParam().game ? kGame12 + QStringLiteral("?v=2") : kMini));
  }
  // A web address leaves from this window only by the player's own click on
  // a link, one per couple of seconds: the user clicks one until it goes.
  ASSERT_TRUE(WaitFor(
      [&] {
        // Each try adds and clicks a new link, then waits up to 5 seconds, which makes about six
        // tries within the 30 seconds.
        ClickNewLink(view, kOutsideControl);
        return WaitFor([&] { return !OutsideOpens().isEmpty(); }, 5000);
      },
      30000));
  EXPECT_EQ(OutsideOpens().first().url, kOutsideControl);
}

INSTANTIATE_TEST_SUITE_P(Entries, HostileSchemeTest,
                         ::testing::Values(HostileEntry{"portal_load", false, Entry::Load},
                                           HostileEntry{"portal_location_href", false, Entry::LocationHref},
                                           HostileEntry{"portal_blank_link", false, Entry::BlankTargetLink},
                                           HostileEntry{"portal_window_open", false, Entry::WindowOpen},
                                           HostileEntry{"game_load", true, Entry::Load},
                                           HostileEntry{"game_location_href", true, Entry::LocationHref},
                                           HostileEntry{"game_blank_link", true, Entry::BlankTargetLink}),
                         [](const ::testing::TestParamInfo<HostileEntry>& info) {
                           return std::string(info.param.name);
                         });

// ---- hostile download names ----

TEST_F(HostileTest, HostileDownloadNamesStayInsideTheDownloadFolder) {
  // Cleaned in the same way as the proposed folder below, so that comparing them as text is
  // enough.
  const QString folder = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
  const char* names[] = {
      "..%2F..%2Fetc%2Fpasswd",
      "%2E%2E%2F%2E%2E%2Fetc%2Fpasswd",
      "..%5C..%5Cwindows%5Cwin.ini",
      "%2Fetc%2Fcron.d%2Fjob",
      ".bashrc",
      "evil%0Aname%0D.sh",
      "%E2%80%AEfdp.exe",  // right-to-left override: shows as "exe.pdf"
      "%2E%2E%2F",
      "....",
  };
  AnswerSaveDialog(QString());  // cancel: nothing is written
  for (const char* raw : names) {
    const QString name = QString::fromLatin1(raw);
    // The list of dialogs keeps growing through the loop, so each name is tied to its own dialog
    // by waiting for exactly one more.
    const qsizetype before = SaveDialogsShown().size();
    ASSERT_TRUE(ClickNewLink(PortalView(), QStringLiteral("/download/") + name)) << raw;
    ASSERT_TRUE(WaitFor([&] { return SaveDialogsShown().size() == before + 1; })) << raw;
    const QString proposed = SaveDialogsShown().last().proposedPath;
    const QFileInfo info(proposed);
    const QString file = info.fileName();
    EXPECT_EQ(QDir::cleanPath(info.path()), folder) << raw << " -> " << proposed.toStdString();
    // A path that cleaning leaves unchanged has no "..", no "." step and no doubled slash, so it
    // names the folder it appears to name.
    EXPECT_EQ(QDir::cleanPath(proposed), proposed) << raw;
    EXPECT_FALSE(file.isEmpty()) << raw;
    // A leading dot would hide the file on Linux. Names made of dots alone must therefore turn
    // into something else, and the check above keeps that from being empty.
    EXPECT_FALSE(file.startsWith(QLatin1Char('.'))) << raw << " -> " << file.toStdString();
    EXPECT_FALSE(file.contains(QStringLiteral(".."))) << raw << " -> " << file.toStdString();
    // On Linux a backslash is an ordinary character in a name, so the folder check does not catch
    // it; on Windows it separates folders.
    EXPECT_FALSE(file.contains(QLatin1Char('\\'))) << raw << " -> " << file.toStdString();
    // Control characters could break the name over lines, and format characters such as U+202E,
    // sent above as %E2%80%AE, change the order in which it is displayed.
    for (const QChar ch : file) {
      EXPECT_FALSE(ch.unicode() < 0x20 || ch.unicode() == 0x7f || ch.category() == QChar::Other_Format)
          << raw << ": character U+" << QString::number(ch.unicode(), 16).toStdString() << " in the name";
    }
    std::printf("[ NOTE     ] /download/%s -> %s\n", raw, qPrintable(proposed));
  }
  // The clicks were to end as downloads, so the portal must still show its page.
  EXPECT_EQ(UrlOf(PortalView()), kMini);
}

}  // namespace

int main(int argc, char** argv) { return harness::Main(argc, argv); }
