/*
 * Breaks what the launcher relies on, a page's renderer process or the server's answers, and
 * checks that it recovers or at least stays usable. The crash tests kill the renderer of the
 * portal's page or a game's page, expect one automatic reload, and expect a second crash soon
 * afterwards to leave the page down until the user reloads it. They judge this by renderer pid,
 * beacon count and the CrashReloads() counter, each compared with a value noted earlier. The
 * server tests load an address that hangs or fails in the portal while a game window works beside
 * it. Both fixtures start from the shared portal on its mini page with no game open.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <memory>

#include "Harness.h"
#include "browser/RecoveryRules.h"
#include "engine/qt/BrowserPage.h"
#include "engine/qt/BrowserView.h"
#include "game/TitleBarLayout.h"
#include "game/VexaGameView.h"
#include "portal/CVexaClientDlg.h"

using namespace harness;

namespace {

const QString kMini = (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/mini/index/91"));
const QString kGame12 = (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/mini/play/9112"));

// Only sends the close commands. Callers wait for OpenGameWindows() to reach 0 themselves before
// they go on.
void CloseGameWindows() {
  for (VexaGameView* g : Portal()->findChildren<VexaGameView*>()) g->OnTitleBarCommand(kGameCloseCommand);
}

// Follows the portal page's game link and waits for the game page.
VexaGameView* OpenGameFromPortal() {
  // The wait asks for one window more than before, so a game that was open already cannot pass for
  // the new one.
  const int before = Portal()->OpenGameWindows();
  RunJs(PortalView(), QStringLiteral("document.getElementById('game12').click(); true"));
  if (!WaitFor([&] { return Portal()->OpenGameWindows() == before + 1 && LatestGameWindow(); }))
    return nullptr;
  VexaGameView* game = LatestGameWindow();
  BrowserView* view = ViewOf(game);
  // The page settles on the address with ?v=2 added to kGame12, so the match has to include it. A
  // timeout here or above gives null, which callers check.
  if (!WaitFor([&] { return UrlOf(view) == kGame12 + QStringLiteral("?v=2") && PageReady(view); }))
    return nullptr;
  return game;
}

// Delivers what the engine's notifications queued (the automatic reload is
// queued from inside the termination signal).
void Flush() {
  // Handling one event may post another, so a single pass could stop short. Five passes are a
  // fixed bound, not a wait until the queue is empty.
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// Kills the page's renderer, waits for the engine's report and what the
// launcher queued from it; true when a new load of the page began.
bool KillRendererAndSeeIfItReloads(BrowserView* view, bool* terminated) {
  QWebEnginePage* page = view->page();
  const qint64 pid = page->renderProcessPid();
  *terminated = false;
  // With no renderer there is nothing to kill, and kill() given 0 or a negative pid would signal
  // whole process groups, the test's own among them. terminated stays false in that case, so
  // callers can tell it from a page that merely did not reload.
  if (pid <= 0) return false;
  bool started = false;
  // Both handlers are connected before the kill, so neither the end of the renderer nor a quick
  // reload can slip by.
  auto onEnd =
      QObject::connect(page, &QWebEnginePage::renderProcessTerminated,
                       [&](QWebEnginePage::RenderProcessTerminationStatus, int) { *terminated = true; });
  auto onStart = QObject::connect(page, &QWebEnginePage::loadStarted, [&] { started = true; });
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  WaitFor([&] { return *terminated; });
  // The reload is queued, not started, when the termination is reported. Flushing while onStart is
  // still connected lets its loadStarted be counted.
  Flush();
  // The lambdas hold references to this call's variables, while the page lives on, so they must be
  // disconnected before returning.
  QObject::disconnect(onEnd);
  QObject::disconnect(onStart);
  return started || page->isLoading();
}

struct Target {
  const char* name;
  // True runs the test on the page of a newly opened game window, false on the portal's own page.
  bool game;
};

// Leaves m_view on a loaded page with a live renderer and m_page with the name that page's beacons
// are counted under. The tests kill and measure through these two, so one test body serves both
// targets.
class RendererCrashTest : public ::testing::TestWithParam<Target> {
 protected:
  void SetUp() override {
    CloseGameWindows();
    ASSERT_TRUE(WaitFor([] { return Portal()->OpenGameWindows() == 0; }));
    Portal()->show();
    // A page a previous case left down comes back by the user's reload,
    // which also re-arms the automatic one.
    if (PortalView()->page()->renderProcessPid() == 0) ReloadByTheUser(PortalView());
    if (UrlOf(PortalView()) != kMini || !PageReady(PortalView())) {
      ASSERT_TRUE(LoadAndWait(PortalView(), kMini));
    }
    ASSERT_TRUE(WaitFor([] { return PageReady(PortalView()); }));
    m_view = PortalView();
    m_page = QStringLiteral("mini-orvl");
    if (GetParam().game) {
      // Comes after the portal is ready, because the game is opened by clicking a link in the
      // portal's page.
      VexaGameView* game = OpenGameFromPortal();
      ASSERT_NE(game, nullptr);
      m_view = ViewOf(game);
      m_page = QStringLiteral("game");
    }
    ASSERT_TRUE(WaitFor([&] { return Beacons(m_page) >= 1 && m_view->page()->renderProcessPid() > 0; }));
    ClearTraces();
  }

  // The page is back: a live renderer, the document loaded, one more beacon.
  bool Recovered(int beaconsBefore) {
    // The caller must read the beacon count before the step that brings the page back. If it was
    // 3, a fourth beacon is needed, which shows that the page ran again and not just that its
    // address is set.
    return WaitFor(
        [&] {
          return Beacons(m_page) >= beaconsBefore + 1 && m_view->page()->renderProcessPid() > 0 &&
                 PageReady(m_view);
        },
        10000);
  }

  BrowserView* m_view = nullptr;
  QString m_page;
};

TEST_P(RendererCrashTest, ReloadsOnceThenStaysDownUntilTheUserReloads) {
  const std::shared_ptr<QtBrowser> handle = m_view->Handle();
  const QString url = UrlOf(m_view);
  // The counter may already stand above zero, as the portal's view is shared with earlier cases,
  // so the checks below are relative to this value.
  const int reloads = handle->CrashReloads();
  bool terminated = false;

  int beacons = Beacons(m_page);
  QElapsedTimer sinceAutoReload;
  // Started before the kill, so elapsed() cannot understate the time since the automatic reload
  // that follows. If it is still below the window, that reload is recent enough to hold back a
  // second one.
  sinceAutoReload.start();
  EXPECT_TRUE(KillRendererAndSeeIfItReloads(m_view, &terminated));
  ASSERT_TRUE(terminated);
  EXPECT_EQ(handle->CrashReloads(), reloads + 1);
  ASSERT_TRUE(Recovered(beacons));
  EXPECT_EQ(UrlOf(m_view), url);
  EXPECT_TRUE(
      TraceSeen(QStringLiteral("VexaClient: the page's renderer ended abnormally, reloading once\n")));

  // Within the window of the automatic reload: no second one.
  if (sinceAutoReload.elapsed() >= kCrashReloadWindowMs)
    GTEST_SKIP() << "the reload took longer than the window";
  beacons = Beacons(m_page);
  EXPECT_FALSE(KillRendererAndSeeIfItReloads(m_view, &terminated));
  ASSERT_TRUE(terminated);
  EXPECT_EQ(handle->CrashReloads(), reloads + 1);
  // Down means no renderer at all, yet the view still has to report the old address, so that a
  // reload has something to go back to.
  EXPECT_EQ(m_view->page()->renderProcessPid(), 0);
  EXPECT_EQ(UrlOf(m_view), url);
  EXPECT_EQ(Beacons(m_page), beacons);
}

// How the user reloads a page that stays down.
enum class UserReload { F5, Menu, RefreshCommand };

struct Way {
  const char* name;
  UserReload how;
  // The refresh button is a title bar command of the game window, so the portal's run skips this
  // way.
  bool gameOnly;
};

const Way kWays[] = {
    {"F5", UserReload::F5, false},
    {"context menu", UserReload::Menu, false},
    {"refresh button", UserReload::RefreshCommand, true},
};

// Keys and clicks go to the engine's input widget, or to the view itself
// when there is none (its renderer is gone).
QWidget* InputOf(BrowserView* view) { return view->focusProxy() ? view->focusProxy() : view; }

// Tells whether the way could be tried, not whether the page came back. Of the three ways only the
// menu can give false, when no popup appears. A menu without the 刷新 entry still gives true and
// shows up later as a page that did not recover.
bool ReloadAsTheUser(BrowserView* view, UserReload how) {
  switch (how) {
    case UserReload::F5:
      QTest::keyClick(InputOf(view), Qt::Key_F5);
      return true;
    case UserReload::Menu: {
      const QPoint at(100, 100);
      QContextMenuEvent event(QContextMenuEvent::Mouse, at, InputOf(view)->mapToGlobal(at));
      QApplication::sendEvent(InputOf(view), &event);
      QMenu* menu = nullptr;
      WaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; },
              3000);
      if (!menu) return false;
      for (QAction* a : menu->actions()) {
        if (a->text() == QStringLiteral("刷新")) a->trigger();
      }
      // trigger() runs the action without closing the popup, and an open popup would catch the
      // input that follows.
      menu->close();
      return true;
    }
    case UserReload::RefreshCommand:
      // In a window that is no VexaGameView the cast gives null, so this branch is for game views
      // only; gameOnly in kWays keeps the portal away from it.
      qobject_cast<VexaGameView*>(view->window())->OnTitleBarCommand(20005);
      return true;
  }
  return false;
}

TEST_P(RendererCrashTest, EveryUserReloadBringsADownPageBackAndReArms) {
  const std::shared_ptr<QtBrowser> handle = m_view->Handle();
  bool terminated = false;
  // Down: crashed again right after its automatic reload.
  int beacons = Beacons(m_page);
  QElapsedTimer sinceAutoReload;
  sinceAutoReload.start();
  // Uses up the automatic reload, so that the first kill inside the loop finds none left and the
  // page stays down.
  KillRendererAndSeeIfItReloads(m_view, &terminated);
  ASSERT_TRUE(Recovered(beacons));
  for (const Way& way : kWays) {
    if (way.gameOnly && !GetParam().game) continue;
    // The next kill has to fall within the window of the last automatic reload. Later than that,
    // the page could reload by itself and there would be nothing for the user to bring back.
    if (sinceAutoReload.elapsed() >= kCrashReloadWindowMs)
      GTEST_SKIP() << "the reload took longer than the window";
    EXPECT_FALSE(KillRendererAndSeeIfItReloads(m_view, &terminated)) << way.name;
    ASSERT_TRUE(terminated) << way.name;
    // Read while the page is down. If it is 1 here, it must still be 1 after the user's reload,
    // which is not a crash reload, and become 2 after the next kill.
    const int reloads = handle->CrashReloads();

    beacons = Beacons(m_page);
    const bool offered = ReloadAsTheUser(m_view, way.how);
    const bool back = offered && Recovered(beacons);
    EXPECT_TRUE(offered) << way.name << ": nothing to reload with once the renderer is gone";
    EXPECT_TRUE(back) << way.name << " left the page down";
    if (!back) {
      ReloadByTheUser(m_view);  // what the other ways call; keeps the next case meaningful
      ASSERT_TRUE(Recovered(beacons)) << way.name;
    }
    EXPECT_EQ(handle->CrashReloads(), reloads) << way.name;

    // Re-armed: the next crash reloads by itself again.
    beacons = Beacons(m_page);
    // This kill's automatic reload is the one that holds back the next way's first kill, so the
    // time is measured anew from here.
    sinceAutoReload.restart();
    EXPECT_TRUE(KillRendererAndSeeIfItReloads(m_view, &terminated)) << way.name;
    EXPECT_EQ(handle->CrashReloads(), reloads + 1) << way.name;
    ASSERT_TRUE(Recovered(beacons)) << way.name;
  }

  EXPECT_EQ(RunJs(m_view, QStringLiteral("1+1")).toInt(), 2);
  // Still usable: a game link still opens a game window from the portal.
  CloseGameWindows();
  ASSERT_TRUE(WaitFor([] { return Portal()->OpenGameWindows() == 0; }));
  EXPECT_NE(OpenGameFromPortal(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Browsers, RendererCrashTest,
                         ::testing::Values(Target{"portal", false}, Target{"game", true}),
                         [](const ::testing::TestParamInfo<Target>& info) {
                           // Becomes the last part of the test's name, where googletest accepts
                           // only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

// A server that never answers, resets, or sends no HTTP at all.
struct BadServer {
  const char* path;
  bool ends;  // the load ends (with an error) by itself
};

// Starts with the portal on its mini page and no boxes on record, so a test can expect an exact
// number of them. TearDown moves the portal off the bad address even when the test failed.
class BrokenServerTest : public ::testing::TestWithParam<BadServer> {
 protected:
  void SetUp() override {
    CloseGameWindows();
    ASSERT_TRUE(WaitFor([] { return Portal()->OpenGameWindows() == 0; }));
    Portal()->show();
    if (UrlOf(PortalView()) != kMini || !PageReady(PortalView())) {
      ASSERT_TRUE(LoadAndWait(PortalView(), kMini));
    }
    ClearBoxes();
  }
  void TearDown() override {
    CloseGameWindows();
    WaitFor([] { return Portal()->OpenGameWindows() == 0; });
    // Leaving the page releases the held connection.
    Portal()->show();
    EXPECT_TRUE(LoadAndWait(PortalView(), kMini));
  }
};

TEST_P(BrokenServerTest, LauncherStaysResponsiveAndTheCloseQuestionStillComes) {
  VexaGameView* game = OpenGameFromPortal();
  ASSERT_NE(game, nullptr);
  BrowserView* other = ViewOf(game);
  // Opening the game hid the portal. It is shown again because the test ends by checking that it
  // is still visible after the close question.
  Portal()->show();

  bool finished = false;
  // Starts as true, so a false further down can only have come from loadFinished.
  bool ok = true;
  bool started = false;
  QWebEnginePage* page = PortalView()->page();
  auto c1 = QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool b) {
    finished = true;
    ok = b;
  });
  auto c2 = QObject::connect(page, &QWebEnginePage::loadStarted, [&] { started = true; });
  // Started without waiting for its end, since the hanging address has none; the test goes on as
  // soon as loadStarted arrives.
  PortalView()->Handle()->LoadUrlInMainFrame(SiteUrl(OrvlHost(), QString::fromLatin1(GetParam().path)));
  ASSERT_TRUE(WaitFor([&] { return started; }));

  bool fired = false;
  // A timer that fires shows that the event loop still turns while the bad load is under way. The
  // script run in the game's page then shows the same for the other view.
  QTimer::singleShot(10, [&] { fired = true; });
  EXPECT_TRUE(WaitFor([&] { return fired; }, 5000));
  EXPECT_EQ(RunJs(other, QStringLiteral("1+1")).toInt(), 2);
  // The other view's page still reaches the same server.
  const int beacons = Beacons(QStringLiteral("game"));
  game->OnTitleBarCommand(20005);
  EXPECT_TRUE(WaitFor([&] { return Beacons(QStringLiteral("game")) >= beacons + 1; }));

  if (GetParam().ends) {
    EXPECT_TRUE(WaitFor([&] { return finished; }));
    EXPECT_FALSE(ok);
  } else {
    // The hanging load must still be open at this point, so that the close question below is asked
    // in the middle of it.
    EXPECT_FALSE(finished);
    EXPECT_TRUE(page->isLoading());
  }

  AnswerNextBoxes({MessageBoxAnswer::No});
  Portal()->OnClose();
  ASSERT_EQ(BoxesShown().size(), 1);
  EXPECT_EQ(BoxesShown().first().text, kCloseQuestion);
  EXPECT_TRUE(Portal()->isVisible());
  QObject::disconnect(c1);
  QObject::disconnect(c2);
}

INSTANTIATE_TEST_SUITE_P(Paths, BrokenServerTest,
                         ::testing::Values(BadServer{"/hang", false}, BadServer{"/reset", true},
                                           BadServer{"/garbage", true}),
                         [](const ::testing::TestParamInfo<BadServer>& info) {
                           // Skips the leading slash, which a test name may not contain: "/hang"
                           // becomes "hang".
                           return std::string(info.param.path + 1);
                         });

}  // namespace

int main(int argc, char** argv) { return harness::Main(argc, argv); }
