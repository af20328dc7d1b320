#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QWebEngineLoadingInfo>
#include <QWindow>

#include "Harness.h"
#include "build_config.h"
#include "engine/qt/BrowserPage.h"
#include "engine/qt/BrowserView.h"
#include "game/TitleBarLayout.h"
#include "game/VexaGameView.h"
#include "portal/CVexaClientDlg.h"

using namespace harness;

namespace {

const QString kHost = QStringLiteral(VEXA_ORVLPLAY_WEB_HOST);

QString Arcade(const QString& query = QString()) {
  return SiteUrl(kHost, QStringLiteral("/mini/play/arcade") + query);
}

// The window has the keyboard, as after the player's first click on it
// (the engine gives the pointer only to a focused page).
bool Activate(QWidget* window) {
  window->activateWindow();
  return WaitFor([&] { return QGuiApplication::focusWindow() == window->windowHandle(); });
}

// A key pressed on the real keyboard: through the display, to the focused window.
bool PressKey(QWidget* window, const QString& key) {
  return Activate(window) && QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), key}) == 0;
}

QString Js(BrowserView* view, const QString& code) { return RunJs(view, code, 30000).toString(); }

class GamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (VexaGameView* g : Portal()->findChildren<VexaGameView*>()) g->OnTitleBarCommand(kGameCloseCommand);
    ASSERT_TRUE(WaitFor([] { return Portal()->OpenGameWindows() == 0; }));
  }

  // A game window on the arcade page, on screen, its page loaded.
  VexaGameView* OpenArcade() {
    Portal()->OpenGameWindow(Arcade());
    VexaGameView* game = WaitForGameWindow(30000);
    if (!game) return nullptr;
    BrowserView* view = ViewOf(game);
    if (!view || !WaitFor([&] { return UrlOf(view).startsWith(Arcade()) && PageReady(view); }, 30000))
      return nullptr;
    return game;
  }
};

TEST_F(GamesTest, AGamePageGetsAWebGlContextThatDraws) {
  VexaGameView* game = OpenArcade();
  ASSERT_NE(game, nullptr);
  // The cleared colour read back from the context: GL really ran.
  EXPECT_EQ(RunJs(ViewOf(game), QStringLiteral("glProbe()"), 30000).toString().toStdString(),
            "0,128,255,255");
}

TEST_F(GamesTest, TheGamePageTakesTheWholeScreenUntilEscOrItsOwnExit) {
  VexaGameView* game = OpenArcade();
  ASSERT_NE(game, nullptr);
  BrowserView* view = ViewOf(game);
  auto* title = game->findChild<QLabel*>(QStringLiteral("title"));
  ASSERT_NE(title, nullptr);
  const QRect windowBefore = game->geometry();
  const QRect viewBefore = view->geometry();
  const QRect screen = game->screen()->geometry();
  const QString fullscreenElement = QStringLiteral("String(!!document.fullscreenElement)");

  struct Exit {
    const char* name;
    bool byKey;
  };
  for (const Exit& exit : {Exit{"Esc", true}, Exit{"the page's exitFullscreen", false}}) {
    SCOPED_TRACE(exit.name);
    ASSERT_TRUE(ClickElement(view, QStringLiteral("fullscreen")));
    ASSERT_TRUE(WaitFor([&] { return Js(view, fullscreenElement) == QStringLiteral("true"); }, 30000))
        << Js(view, QStringLiteral("arcadeEvents.join('|')")).toStdString();
    EXPECT_TRUE(game->IsPageFullscreen());
    // The view covers the screen; the title strip is gone.
    EXPECT_TRUE(WaitFor([&] { return QRect(view->mapToGlobal(QPoint(0, 0)), view->size()) == screen; }))
        << "view at " << view->mapToGlobal(QPoint(0, 0)).x() << "," << view->mapToGlobal(QPoint(0, 0)).y()
        << " " << view->width() << "x" << view->height();
    EXPECT_FALSE(title->isVisible());
    // The page sees the screen's size.
    EXPECT_TRUE(WaitFor([&] {
      return Js(view, QStringLiteral("innerWidth+'x'+innerHeight")) ==
             QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
    }));

    if (exit.byKey) {
      ASSERT_TRUE(PressKey(game, QStringLiteral("Escape")));
    } else {
      Js(view, QStringLiteral("document.exitFullscreen(); true"));
    }
    ASSERT_TRUE(WaitFor([&] { return Js(view, fullscreenElement) == QStringLiteral("false"); }, 30000));
    EXPECT_TRUE(WaitFor([&] { return !game->IsPageFullscreen(); }));
    // The window as it was.
    EXPECT_EQ(game->geometry(), windowBefore);
    EXPECT_EQ(view->geometry(), viewBefore);
    EXPECT_TRUE(title->isVisible());
    EXPECT_TRUE(game->isVisible());
  }
}

TEST_F(GamesTest, TheGamePageLocksThePointerUntilEsc) {
  VexaGameView* game = OpenArcade();
  ASSERT_NE(game, nullptr);
  BrowserView* view = ViewOf(game);
  const QString locked = QStringLiteral("String(!!document.pointerLockElement)");
  ASSERT_TRUE(Activate(game));
  ASSERT_TRUE(ClickElement(view, QStringLiteral("lock")));
  ASSERT_TRUE(WaitFor([&] { return Js(view, locked) == QStringLiteral("true"); }, 30000))
      << Js(view, QStringLiteral("arcadeEvents.join('|')")).toStdString();
  ASSERT_TRUE(PressKey(game, QStringLiteral("Escape")));
  EXPECT_TRUE(WaitFor([&] { return Js(view, locked) == QStringLiteral("false"); }, 30000));
  // Locked again: Esc freed it for good, not the page's own lock.
  ASSERT_TRUE(ClickElement(view, QStringLiteral("lock")));
  EXPECT_TRUE(WaitFor([&] { return Js(view, locked) == QStringLiteral("true"); }, 30000));
  Js(view, QStringLiteral("document.exitPointerLock(); true"));
  EXPECT_TRUE(WaitFor([&] { return Js(view, locked) == QStringLiteral("false"); }, 30000));
}

TEST_F(GamesTest, ThePortalRefusesTheScreenAndThePointer) {
  BrowserView* portal = PortalView();
  ASSERT_TRUE(LoadAndWait(portal, SiteUrl(kHost, QStringLiteral("/mini/index/91"))));
  // Two buttons that ask, as a game would, on the player's click.
  Js(portal,
     QStringLiteral(
         "window.asked=[];"
         "function add(id,f){var b=document.createElement('button');b.id=id;b.textContent=id;"
         "b.style='position:fixed;top:10px;left:'+(id=='fs'?10:120)+'px;z-index:9';b.onclick=f;"
         "document.body.appendChild(b);}"
         "add('fs',function(){document.documentElement.requestFullscreen().then("
         "function(){asked.push('fullscreen granted')},function(){asked.push('fullscreen refused')});});"
         "add('pl',function(){document.body.requestPointerLock();});"
         "document.addEventListener('pointerlockerror',function(){asked.push('pointer refused')});"
         "document.addEventListener('pointerlockchange',function(){asked.push('pointer locked')});true"));
  ASSERT_TRUE(Activate(Portal()));
  ASSERT_TRUE(ClickElement(portal, QStringLiteral("fs")));
  ASSERT_TRUE(ClickElement(portal, QStringLiteral("pl")));
  ASSERT_TRUE(
      WaitFor([&] { return Js(portal, QStringLiteral("asked.length")) == QStringLiteral("2"); }, 30000))
      << Js(portal, QStringLiteral("asked.join('|')")).toStdString();
  const QString asked = Js(portal, QStringLiteral("asked.sort().join('|')"));
  EXPECT_EQ(asked.toStdString(), "fullscreen refused|pointer refused");
  EXPECT_EQ(Portal()->geometry().size(), QSize(1200, 700));
}

TEST_F(GamesTest, AGameOpenedWhileItsWindowsBlankPageLoadsIsReportedLoaded) {
  // A game link clicked just as the window made for it starts its blank
  // page: the game page's load must still end as loaded (the engine reports
  // a load that overtakes the blank page as stopped).
  VexaGameView* game = Portal()->NewGameWindow();
  game->Prepare();
  BrowserView* view = ViewOf(game);
  ASSERT_NE(view, nullptr);
  QStringList started, loaded;
  QObject::connect(view->page(), &QWebEnginePage::loadingChanged, game,
                   [&](const QWebEngineLoadingInfo& info) {
                     if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                       started << info.url().toString();
                     if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
                       loaded << info.url().toString();
                   });
  ASSERT_TRUE(WaitFor([&] { return started.contains(QStringLiteral("about:blank")); }));
  ASSERT_TRUE(loaded.isEmpty());
  game->Open(Arcade());
  game->show();
  EXPECT_TRUE(WaitFor([&] { return !loaded.filter(Arcade()).isEmpty(); }, 30000))
      << loaded.join(' ').toStdString();
  EXPECT_TRUE(UrlOf(view).startsWith(Arcade()));
  EXPECT_TRUE(WaitFor([&] { return game->isVisible(); }));
  game->OnTitleBarCommand(kGameCloseCommand);
  ASSERT_TRUE(WaitFor([] { return Portal()->OpenGameWindows() == 0; }));
}

}  // namespace

// With the engine's GPU process, as players run it (software GL here).
int main(int argc, char** argv) { return harness::Main(argc, argv, {}, true); }
