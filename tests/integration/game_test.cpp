/*
 * Drives the real portal window and the game windows it opens, checking layout, navigation,
 * title-strip commands, cookies and clean-up from the outside. The fixture first brings the shared
 * portal back to its start page with no game window open; a test then opens a game by link, by
 * hover or by a direct call and acts on it through its command handler or its page. Results are
 * read back from window state, the page itself and what the harness records: traces, addresses
 * opened outside, message boxes. Much of this finishes after the call that starts it, so such
 * checks wait for a condition instead of reading it once.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWebEngineHistory>

#include "Harness.h"
#include "browser/NavigationRules.h"
#include "browser/VexaGameSimleClient.h"
#include "edition/Edition.h"
#include "engine/qt/BrowserPage.h"
#include "engine/qt/BrowserView.h"
#include "game/TitleBarLayout.h"
#include "game/VexaGameView.h"
#include "portal/CVexaClientDlg.h"

using namespace harness;

namespace {

const QString kMini = (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/mini/index/91"));
// The address as the link gives it. The game window loads it with "?v=2" added, so checks of the
// loaded page append that and checks of m_strUrl do not.
const QString kGame12 = (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/mini/play/9112"));

// Reads the cookies as the server's page shows them, which navigates the view: afterwards it no
// longer holds the page it had.
QString Cookies(BrowserView* view) {
  // "play" in the query keeps the page in the game window.
  const QString show = SiteUrl(OrvlHost(), QStringLiteral("/cookie/show?from=play"));
  if (!LoadAndWait(view, show)) return QStringLiteral("(load failed)");
  return RunJs(view, QStringLiteral("document.getElementById('cookies').textContent")).toString();
}

// Windows repaint whenever the window system asks; that is not what these checks are about.
QStringList TracesBesidesPaints() {
  // Works on a copy, so the recorded traces stay as they are. removeAll drops entries equal to the
  // whole paint line; a line that merely contains it stays.
  QStringList written = Traces();
  written.removeAll(kPortalPaintTrace);
  written.removeAll(kGamePaintTrace);
  return written;
}

// The portal outlives a single test, so SetUp undoes what the test before left: open windows, a
// portal on another page, recorded output.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list also takes in a spare window made on hover, which OpenGameWindows does not count.
    // It is a snapshot, so closing windows does not disturb the loop.
    for (VexaGameView* g : Portal()->findChildren<VexaGameView*>()) g->OnTitleBarCommand(kGameCloseCommand);
    // A closed window goes away some time after the command, so the count has to be waited for.
    ASSERT_TRUE(WaitFor([] { return Portal()->OpenGameWindows() == 0; }));
    // Tests that read cookies through the portal leave it on another page, without the game links
    // that OpenGame clicks.
    if (UrlOf(PortalView()) != kMini) {
      ASSERT_TRUE(LoadAndWait(PortalView(), kMini));
    }
    // Cleared last, because closing leftover windows writes traces that a test would otherwise
    // take for its own.
    ClearTraces();
    ClearOutsideOpens();
    ClearBoxes();
  }

  // Follows the game link in the portal's page; waits for the game page.
  VexaGameView* OpenGame(const QString& id = QStringLiteral("game12")) {
    // A scripted click moves no pointer and works on a hidden page, so opening this way does not
    // go through the hover that prepares a spare window.
    RunJs(PortalView(), QStringLiteral("document.getElementById('%1').click(); true").arg(id));
    if (!WaitFor([] { return LatestGameWindow() != nullptr; })) return nullptr;
    VexaGameView* game = LatestGameWindow();
    BrowserView* view = ViewOf(game);
    // Built from the window's own address, so it holds for any link id: ".../mini/play/9112"
    // becomes ".../mini/play/9112?v=2" for game12.
    const QString expected = game->m_strUrl + QStringLiteral("?v=2");
    if (!view || !WaitForUrl(view, expected)) return nullptr;
    // Reaching the address decides success; a page still loading when this wait ends is handed
    // back all the same.
    WaitFor([&] { return PageReady(view); });
    return game;
  }
};

TEST_F(GameTest, GameWindowCoversTheWorkAreaWithItsTitleStrip) {
  // Taken before the portal hides, to show later that it comes back where the user had left it.
  const QPoint portalPos = Portal()->pos();
  VexaGameView* game = OpenGame();
  ASSERT_NE(game, nullptr);
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(game->geometry(), area);
  EXPECT_FALSE(Portal()->isVisible());
  EXPECT_EQ(game->windowTitle(), QStringLiteral("ORVLPLAYZhalvar"));
  // The build's edition, as every other holder of it.
  EXPECT_EQ(game->m_nEdition, BuildEdition());
  BrowserView* view = ViewOf(game);
  // In the window's own coordinates: the strip takes the top 30 pixels and the view the rest. A
  // 1920x1040 work area gives a view of 1920x1010 at (0, 30).
  EXPECT_EQ(view->geometry(), QRect(0, 30, area.width(), area.height() - 30));
  EXPECT_EQ(UrlOf(view), kGame12 + QStringLiteral("?v=2"));
  EXPECT_EQ(game->m_strUrl, kGame12);
  auto* title = game->findChild<QLabel*>(QStringLiteral("title"));
  ASSERT_NE(title, nullptr);
  // "ORVLPLAY-[Zhalvar]12服" with the usual host: the cut is at fixed places.
  EXPECT_EQ(title->text(), GameTitleText(BuildEdition(), kGame12));
  // Fixed numbers, not derived from the window's width: the label runs from x 31 to 1499 on any
  // screen.
  EXPECT_EQ(title->geometry(), QRect(31, 5, 1469, 20));
  EXPECT_EQ(title->property("controlId").toInt(), 20010);
  EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(255, 215, 0));
  // The game page's own navigation wrote the play trace.
  EXPECT_TRUE(TraceSeen(kPlayFoundTrace));

  game->OnTitleBarCommand(kGameCloseCommand);
  EXPECT_TRUE(TraceSeen(QStringLiteral("CCorvanClientDlg----------------------------20001\n")));
  // Read without a wait: the portal must be back by the time the close command returns, while the
  // game window itself may go later.
  EXPECT_TRUE(Portal()->isVisible());
  EXPECT_EQ(Portal()->pos(), portalPos);
  EXPECT_TRUE(WaitFor([] { return Portal()->OpenGameWindows() == 0; }));
}

TEST_F(GameTest, AGameLinkUnderThePointerPreparesTheWindowTheClickOpens) {
  const int viewsBefore = LiveViews();
  ASSERT_TRUE(HoverElement(PortalView(), QStringLiteral("game12")));
  ASSERT_TRUE(WaitFor([] { return Portal()->SpareGameWindow() != nullptr; }));
  VexaGameView* spare = Portal()->SpareGameWindow();
  BrowserView* spareView = ViewOf(spare);
  ASSERT_NE(spareView, nullptr);
  // The process id is 0 until a renderer runs, so a value above 0 shows that the spare has already
  // started one.
  ASSERT_TRUE(WaitFor([&] { return spareView->page()->renderProcessPid() > 0; }));
  const qint64 pid = spareView->page()->renderProcessPid();
  // Made ahead of time: hidden, not a game window yet, nothing written.
  EXPECT_FALSE(spare->isVisible());
  EXPECT_EQ(Portal()->OpenGameWindows(), 0);
  // The spare has a view, yet the count stays put; it rises by one when the click turns the spare
  // into a game window.
  EXPECT_EQ(LiveViews(), viewsBefore);
  // The portal may still be repainting: the last test showed it again.
  EXPECT_TRUE(TracesBesidesPaints().isEmpty()) << TracesBesidesPaints().join(QString()).toStdString();

  // Another game link keeps the one spare.
  ASSERT_TRUE(HoverElement(PortalView(), QStringLiteral("game13")));
  ASSERT_TRUE(HoverElement(PortalView(), QStringLiteral("game12")));
  EXPECT_TRUE(WaitFor([&] { return Portal()->findChildren<VexaGameView*>().size() == 1; }, 500));

  ASSERT_TRUE(ClickElement(PortalView(), QStringLiteral("game12")));
  ASSERT_TRUE(WaitFor([] { return LatestGameWindow() != nullptr; }));
  VexaGameView* game = LatestGameWindow();
  // The same object, not a second window: the click takes the spare over and leaves the portal
  // without one.
  EXPECT_EQ(game, spare);
  EXPECT_EQ(Portal()->SpareGameWindow(), nullptr);
  ASSERT_TRUE(WaitForUrl(ViewOf(game), kGame12 + QStringLiteral("?v=2")));
  // The game loads in the renderer that was started ahead of time.
  EXPECT_EQ(ViewOf(game)->page()->renderProcessPid(), pid);
  EXPECT_EQ(game->findChild<QLabel*>(QStringLiteral("title"))->text(),
            GameTitleText(BuildEdition(), kGame12));
  EXPECT_EQ(Portal()->OpenGameWindows(), 1);
  EXPECT_EQ(LiveViews(), viewsBefore + 1);
  EXPECT_FALSE(Portal()->isVisible());
  // The same lines as a window made on the click: the game page's own rule.
  EXPECT_TRUE(TraceSeen(kPlayFoundTrace));
  EXPECT_FALSE(TraceSeen(kPlayNotFoundTrace));

  game->OnTitleBarCommand(kGameCloseCommand);
  EXPECT_TRUE(WaitFor([&] { return Portal()->OpenGameWindows() == 0 && LiveViews() == viewsBefore; }));
}

TEST_F(GameTest, BackNeverLeavesTheGameForTheBlankPageOfAWindowMadeAheadOfTime) {
  // What the portal does while the pointer rests on a game link, then on the click.
  VexaGameView* game = Portal()->NewGameWindow();
  game->Prepare();
  BrowserView* view = ViewOf(game);
  ASSERT_NE(view, nullptr);
  // The blank page has to finish before Open, or it might never become a history entry and the
  // check below would prove nothing. The short inner limit lets the outer wait look again.
  ASSERT_TRUE(WaitFor([&] { return PageReady(view, 1000) && UrlOf(view) == QStringLiteral("about:blank"); }));
  game->Open(kGame12);
  game->show();
  const QString gameUrl = kGame12 + QStringLiteral("?v=2");
  ASSERT_TRUE(WaitForUrl(view, gameUrl));
  ASSERT_TRUE(WaitFor([&] { return PageReady(view); }));
  // The game page is the first entry of the window's history.
  EXPECT_TRUE(WaitFor([&] { return view->history()->count() == 1; }))
      << view->history()->backItem().url().toString().toStdString();
  EXPECT_FALSE(view->history()->canGoBack());
  // The web view hands its input to an inner widget, its focus proxy. Events sent to the outer
  // view would not reach the page, and the Back checks would pass without testing anything.
  QWidget* input = view->focusProxy();
  ASSERT_NE(input, nullptr);
  // The mouse's back button, Alt+Left and the menu's Back do nothing.
  QTest::mouseClick(input, Qt::BackButton, {}, QPoint(200, 200));
  QTest::keyClick(input, Qt::Key_Left, Qt::AltModifier);
  view->page()->triggerAction(QWebEnginePage::Back);
  // A round trip through the renderer after the input: a navigation would have started.
  EXPECT_EQ(RunJs(view, QStringLiteral("location.href")).toString(), gameUrl);
  EXPECT_EQ(UrlOf(view), gameUrl);
  game->OnTitleBarCommand(kGameCloseCommand);
  ASSERT_TRUE(WaitFor([] { return Portal()->OpenGameWindows() == 0; }));
}

TEST_F(GameTest, TheGameWindowTakesThePortalsPlaceAtOnce) {
  struct Case {
    const char* name;
    QString url;
  };
  const Case cases[] = {
      {"page loads", kGame12},
      // A game server that never answers: the window is there all the same.
      {"page hangs", SiteUrl(OrvlHost(), QStringLiteral("/hang?to=play"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Portal()->OpenGameWindow(c.url);
    // Taken straight after the call with no wait: the window must exist and have replaced the
    // portal before any page has answered.
    const QList<VexaGameView*> games = Portal()->findChildren<VexaGameView*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(games.size(), 1);
    VexaGameView* game = games.first();
    EXPECT_FALSE(Portal()->isVisible());
    EXPECT_TRUE(game->isVisible());
    // The browser view may come later than its window, so a null view counts as not yet there.
    EXPECT_TRUE(WaitFor([&] { return ViewOf(game) && ViewOf(game)->isVisible(); }, 5000));
    game->OnTitleBarCommand(kGameCloseCommand);
    // Both conditions matter to the next case, which expects exactly one game window and a portal
    // that hides again.
    ASSERT_TRUE(WaitFor([] { return Portal()->OpenGameWindows() == 0 && Portal()->isVisible(); }));
  }
}

TEST_F(GameTest, PublisherPagesLeaveAndTheGameStays) {
  VexaGameView* game = OpenGame();
  ASSERT_NE(game, nullptr);
  BrowserView* view = ViewOf(game);
  const QString gameUrl = UrlOf(view);
  struct Case {
    const char* id;
    QString outside;  // empty: loads in the game window
  };
  const Case cases[] = {
      {"service", (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/service/online"))},
      {"gs", (QStringLiteral("http://") + GameServerHost() + QStringLiteral("/status"))},
      {"newtab-service", (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/service/"))},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so the first address and the trace below belong to this link and not
    // to the one before.
    ClearOutsideOpens();
    ClearTraces();
    // One address per couple of seconds leaves a window: the user clicks
    // again until it goes.
    ASSERT_TRUE(WaitFor(
        [&] {
          return ClickElement(view, QString::fromLatin1(c.id)) &&
                 WaitFor([] { return !OutsideOpens().isEmpty(); }, 1000);
        },
        30000))
        << c.id;
    EXPECT_EQ(OutsideOpens().first().url, c.outside) << c.id;
    EXPECT_TRUE(TraceSeen(kPlayNotFoundTrace)) << c.id;
    EXPECT_EQ(UrlOf(view), gameUrl) << c.id;
  }
  // Another site naming the publisher's host in its query is no publisher
  // page: it loads in the game window like any other foreign page.
  ClearOutsideOpens();
  // Kept for last, because this link does move the game window off the game page that the cases
  // above rely on.
  ASSERT_TRUE(ClickElement(view, QStringLiteral("other-query")));
  EXPECT_TRUE(WaitForUrl(view, QStringLiteral("http://other.test/?ref=") + OrvlHost()));
  EXPECT_TRUE(OutsideOpens().isEmpty());
}

TEST_F(GameTest, RefreshReloadsTheGamePage) {
  VexaGameView* game = OpenGame();
  ASSERT_NE(game, nullptr);
  // The first load must have reported before the count is taken; a late report would pass for the
  // reload. With 1 before, the refresh must bring 2.
  ASSERT_TRUE(WaitFor([] { return Beacons(QStringLiteral("game")) >= 1; }));
  const int before = Beacons(QStringLiteral("game"));
  game->OnTitleBarCommand(20005);
  EXPECT_TRUE(TraceSeen(QStringLiteral("CCorvanClientDlg----------------------------20005\n")));
  EXPECT_TRUE(WaitFor([&] { return Beacons(QStringLiteral("game")) == before + 1; }));
}

TEST_F(GameTest, CleaningAsksAndOnlyYesDeletesCookies) {
  ASSERT_TRUE(
      LoadAndWait(PortalView(), SiteUrl(OrvlHost(), QStringLiteral("/cookie/set?name=portal&value=1"))));
  // The game link is on this page, so the portal has to return to it before OpenGame can click.
  ASSERT_TRUE(LoadAndWait(PortalView(), kMini));
  VexaGameView* game = OpenGame();
  ASSERT_NE(game, nullptr);
  BrowserView* view = ViewOf(game);
  ASSERT_TRUE(Cookies(view).contains(QStringLiteral("portal=1")));  // one cookie store

  // The answer is queued before the command, since the box is asked and answered while the command
  // runs.
  AnswerNextBoxes({MessageBoxAnswer::No});
  ClearTraces();
  game->OnTitleBarCommand(20006);
  ASSERT_EQ(BoxesShown().size(), 1);
  EXPECT_EQ(BoxesShown().first().text, QStringLiteral("即將清理緩存，是否繼續?"));
  EXPECT_EQ(BoxesShown().first().caption, QStringLiteral("溫馨提示"));
  EXPECT_EQ(BoxesShown().first().owner, game);
  // Checked before the cookies are read again, because that loads a page and could add traces of
  // its own.
  EXPECT_TRUE(TracesBesidesPaints().isEmpty()) << TracesBesidesPaints().join(QString()).toStdString();
  EXPECT_TRUE(Cookies(view).contains(QStringLiteral("portal=1")));

  AnswerNextBoxes({MessageBoxAnswer::Yes});
  game->OnTitleBarCommand(20006);
  // Deletion may end after the command returns, so the cookie page is loaded anew until the cookie
  // is gone.
  EXPECT_TRUE(WaitFor([&] { return !Cookies(view).contains(QStringLiteral("portal=1")); }));
  EXPECT_FALSE(Cookies(PortalView()).contains(QStringLiteral("portal=1")));
}

TEST_F(GameTest, PageCommandsOpenTheGameWindowsPages) {
  VexaGameView* game = OpenGame();
  ASSERT_NE(game, nullptr);
  struct Case {
    int id;
    QString url;
  };
  // Command 20007 opens the service page over https, while the page's own "service" link leads to
  // the same path over http.
  const Case cases[] = {
      {20007, (QStringLiteral("https://") + OrvlHost() + QStringLiteral("/service/online"))},
      {20008, OrvlFanPage()},
      {20009, (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/payment/esafe_webatm?game_id=91"))},
  };
  for (const Case& c : cases) {
    ClearOutsideOpens();
    game->OnTitleBarCommand(c.id);
    // No retry here, unlike clicks on page links: one command opens one address before it returns,
    // even when the commands follow each other at once.
    ASSERT_EQ(OutsideOpens().size(), 1) << c.id;
    EXPECT_EQ(OutsideOpens().first().url, c.url) << c.id;
  }
  EXPECT_TRUE(game->isVisible());
}

TEST_F(GameTest, MinimiseAndRestoreKeepTheLayout) {
  VexaGameView* game = OpenGame();
  ASSERT_NE(game, nullptr);
  BrowserView* view = ViewOf(game);
  const QRect before = view->geometry();
  const QRect windowBefore = game->geometry();
  game->OnTitleBarCommand(20003);
  // Neither state change is asserted; after at most three seconds the test goes on, since its
  // subject is the geometry after the round trip.
  WaitFor([&] { return game->isMinimized(); }, 3000);
  game->OnTitleBarCommand(20002);
  WaitFor([&] { return !game->isMinimized(); }, 3000);
  EXPECT_EQ(view->geometry(), before);
  EXPECT_EQ(game->geometry(), windowBefore);
}

TEST_F(GameTest, CloseRequestFromTheWindowSystemActsLikeTheCloseButton) {
  VexaGameView* game = OpenGame();
  ASSERT_NE(game, nullptr);
  // Sends the window a close event, the same path a window manager's close request takes, without
  // going through OnTitleBarCommand here.
  game->close();
  EXPECT_TRUE(WaitFor([] { return Portal()->OpenGameWindows() == 0; }));
  EXPECT_TRUE(Portal()->isVisible());
}

TEST_F(GameTest, EachOpeningMakesAFreshWindowAndClient) {
  VexaGameView* first = OpenGame(QStringLiteral("game12"));
  ASSERT_NE(first, nullptr);
  // A weak pointer, so that the test does not itself keep the client alive; it expires once the
  // last owner lets go.
  std::weak_ptr<BrowserClient> firstClient = ViewOf(first)->Client();
  first->OnTitleBarCommand(kGameCloseCommand);
  ASSERT_TRUE(WaitFor([] { return Portal()->OpenGameWindows() == 0; }));
  // The client goes with its window and browser.
  EXPECT_TRUE(WaitFor([&] { return firstClient.expired(); }));

  VexaGameView* second = OpenGame(QStringLiteral("game13"));
  ASSERT_NE(second, nullptr);
  auto* title = second->findChild<QLabel*>(QStringLiteral("title"));
  EXPECT_EQ(title->text(), GameTitleText(BuildEdition(), second->m_strUrl));
  // Guards against a title that ignores the address: the second game's text must differ from the
  // first's.
  EXPECT_NE(title->text(), GameTitleText(BuildEdition(), kGame12));
}

TEST_F(GameTest, ManyOpenCloseCyclesLeaveNothingBehind) {
  const int viewsBefore = LiveViews();
  for (int i = 0; i < 50; ++i) {
    Portal()->OpenGameWindow(kGame12);
    VexaGameView* game = WaitForGameWindow();
    ASSERT_NE(game, nullptr);
    // The page has to arrive in each round, so that windows with a loaded game are closed and not
    // just empty ones.
    ASSERT_TRUE(WaitFor([&] { return UrlOf(ViewOf(game)) == kGame12 + QStringLiteral("?v=2"); }));
    game->OnTitleBarCommand(kGameCloseCommand);
    ASSERT_TRUE(WaitFor([] { return Portal()->OpenGameWindows() == 0; }));
  }
  EXPECT_EQ(LiveViews(), viewsBefore);
  EXPECT_TRUE(Portal()->isVisible());
}

TEST_F(GameTest, HiddenPortalCanOpenASecondGameWindow) {
  VexaGameView* first = OpenGame();
  ASSERT_NE(first, nullptr);
  // The portal is hidden by now, so the click comes from script. Both windows stay open at the
  // end; the next SetUp closes them.
  RunJs(PortalView(), QStringLiteral("document.getElementById('game13').click(); true"));
  ASSERT_TRUE(WaitFor([] { return Portal()->OpenGameWindows() == 2; }));
  EXPECT_TRUE(first->isVisible());
}

}  // namespace

int main(int argc, char** argv) { return harness::Main(argc, argv); }
