// The portal and the game window with a fake engine and a fake desktop: no
// display (the toolkit's offscreen platform), no engine.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <functional>

#include "browser/NavigationRules.h"
#include "browser/VexaGameSimleClient.h"
#include "browser/VexaSimleClient.h"
#include "edition/Edition.h"
#include "fakes.h"
#include "game/GameCommands.h"
#include "game/GameWindowRules.h"
#include "game/TitleBarLayout.h"
#include "game/VexaGameView.h"
#include "platform/ArtCache.h"
#include "portal/CVexaClientDlg.h"
#include "portal/PortalCommands.h"
#include "portal/RuntimeSettings.h"
#include "qt_print.h"
#include "tests/support/WaitFor.h"

namespace {

bool WaitFor(const std::function<bool()>& done, int ms = 5000) { return testsupport::WaitFor(done, ms, 10); }

// Lets the portal's spare-window timer run out: what it would make is there
// afterwards (a timer started later with a longer interval fires after it).
void PastTheSpareDelay() {
  QCoreApplication::processEvents();  // the queued hover starts the timer
  bool past = false;
  QTimer::singleShot(kSpareGameDelayMs * 2, Qt::PreciseTimer, [&past] { past = true; });
  WaitFor([&past] { return past; });
}

QList<VexaGameView*> GameWindows(QWidget* portal) {
  return portal->findChildren<VexaGameView*>(Qt::FindDirectChildrenOnly);
}

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    portal = new CVexaClientDlg(engine, desktop, settings);
    portal->OnInitDialog();
    portal->show();
    portal->StartBrowser();
  }
  void TearDown() override {
    delete portal;  // its game windows with it
  }

  // The portal's own browser, as the engine made it, and the client it was made with.
  std::shared_ptr<FakeBrowser> PortalBrowser() { return engine.made.at(0).browser; }
  BrowserClient& PortalClient() { return *engine.made.at(0).client; }

  // A game link followed in the portal's page, as the engine reports it.
  VexaGameView* FollowGameLink(const QString& url) {
    const int before = portal->OpenGameWindows();
    EXPECT_TRUE(PortalClient().OnBeforeBrowse(PortalBrowser(), url, true, true, false));
    if (!WaitFor([&] { return portal->OpenGameWindows() > before; })) return nullptr;
    for (VexaGameView* game : GameWindows(portal)) {
      if (game->m_strUrl == url) return game;
    }
    return nullptr;
  }

  QString GameLink(int n) const {
    return QStringLiteral("http://") + ProfileFor(BuildEdition()).WebHost +
           ProfileFor(BuildEdition()).PlayMarker + QString::number(n);
  }

  FakeEngine engine;
  FakeDesktop desktop;
  // What the root would hand the portal; a port of its own shows it is passed on.
  const RuntimeSettings settings{1, 45678, QStringLiteral("/home/player/cache")};
  TraceCapture traces;
  CVexaClientDlg* portal = nullptr;
};

TEST_F(WindowTest, ThePortalStartsTheEngineOnceAndShowsTheMiniPage) {
  portal->StartBrowser();
  // With the settings the root gave it.
  ASSERT_EQ(engine.starts.size(), 1u);
  EXPECT_EQ(engine.starts[0].remote_debugging_port, settings.remote_debugging_port);
  EXPECT_EQ(engine.starts[0].cache_path, settings.cache_path);
  ASSERT_EQ(engine.made.size(), 1u);
  EXPECT_EQ(engine.made[0].parent, portal);
  EXPECT_EQ(engine.made[0].rect, QRect(460, 174, 636, 418));
  EXPECT_EQ(engine.made[0].url, PortalStartAddress(BuildEdition()));
}

TEST_F(WindowTest, AGameLinkOpensAGameWindowThatTakesThePortalsPlace) {
  const QString link = GameLink(1001);
  VexaGameView* game = FollowGameLink(link);
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(portal->OpenGameWindows(), 1);
  EXPECT_EQ(game->m_strUrl, link);
  ASSERT_EQ(engine.made.size(), 2u);
  EXPECT_EQ(engine.made[1].parent, game);
  EXPECT_EQ(engine.made[1].url, GameBrowserAddress(BuildEdition(), link));
  EXPECT_EQ(engine.made[1].rect, GameBrowserRect(game->width(), game->height()));
  // Over the desktop's work area, with the game's title.
  EXPECT_EQ(game->geometry(), desktop.workArea);
  QLabel* title = game->findChild<QLabel*>(QStringLiteral("title"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), TitleLabelText(GameTitleText(BuildEdition(), link)));
  // In the portal's place at once, before its page has loaded.
  EXPECT_FALSE(portal->isVisible());
  EXPECT_TRUE(game->isVisible());
  // Closing it brings the portal back; nothing is left.
  game->OnTitleBarCommand(kGameCloseCommand);
  EXPECT_TRUE(portal->isVisible());
  EXPECT_TRUE(WaitFor([&] { return portal->OpenGameWindows() == 0; }));
  EXPECT_TRUE(WaitFor([&] { return GameWindows(portal).isEmpty(); }));
}

TEST_F(WindowTest, GameWindowsAreBoundedAgainstAPageAskingInALoop) {
  for (int i = 0; i < kMaxGameWindows + 3; ++i) portal->OpenGameWindow(GameLink(i));
  EXPECT_EQ(portal->OpenGameWindows(), kMaxGameWindows);
  EXPECT_EQ(traces.lines.count(QStringLiteral("VexaClient: too many game windows open, request ignored\n")),
            3);
}

TEST_F(WindowTest, EachPortalCommandReachesTheDesktopOrTheEngine) {
  const EditionProfile& p = ProfileFor(BuildEdition());
  for (const PortalButtonSpec& b : kPortalButtons) {
    SCOPED_TRACE(b.id);
    desktop.opened.clear();
    desktop.boxes.clear();
    const int deletions = engine.cookieDeletions;
    const QStringList homes = PortalBrowser()->focusedFrameLoads;
    // Clicked the way a user would: through the picture button.
    QAbstractButton* button = nullptr;
    for (QAbstractButton* candidate : portal->findChildren<QAbstractButton*>()) {
      if (candidate->geometry() == b.rect) button = candidate;
    }
    ASSERT_NE(button, nullptr);
    button->click();
    const PortalCommand c = DecidePortalCommand(b.id, BuildEdition());
    switch (c.action) {
      case PortalAction::OpenPage:
        EXPECT_EQ(desktop.opened, std::vector<QString>{c.address});
        break;
      case PortalAction::DeleteCookies:
        EXPECT_EQ(engine.cookieDeletions, deletions + 1);
        break;
      case PortalAction::Home:
        EXPECT_EQ(PortalBrowser()->focusedFrameLoads, homes + QStringList{p.MiniPage});
        break;
      case PortalAction::Close:
        // Asked, answered Ok (not Yes) by the fake: the run goes on.
        ASSERT_EQ(desktop.boxes.size(), 1u);
        EXPECT_EQ(desktop.boxes[0].text, kCloseQuestion);
        EXPECT_EQ(desktop.boxes[0].buttons, MessageBoxButtons::YesNo);
        EXPECT_EQ(desktop.boxes[0].owner, portal);
        EXPECT_TRUE(portal->isVisible());
        break;
      case PortalAction::Minimize:
      case PortalAction::None:
        break;
    }
    if (c.action != PortalAction::OpenPage) {
      EXPECT_TRUE(desktop.opened.empty());
    }
    if (c.action != PortalAction::DeleteCookies) {
      EXPECT_EQ(engine.cookieDeletions, deletions);
    }
  }
}

TEST_F(WindowTest, APageAddressLeavesForTheUsersBrowserOnlyAfterAClick) {
  const QString outside = QStringLiteral("http://") + ProfileFor(BuildEdition()).WebHost +
                          QStringLiteral("/news/1?") + kOutsideMarker;
  auto browser = PortalBrowser();
  browser->userInputMs = -1;
  PortalClient().OnBeforeBrowse(browser, outside, true, true, false);
  EXPECT_TRUE(desktop.opened.empty());
  browser->userInputMs = SteadyClockMs();
  PortalClient().OnBeforeBrowse(browser, outside, true, true, false);
  EXPECT_EQ(desktop.opened, std::vector<QString>{outside});
}

TEST_F(WindowTest, ARestingPointerMakesOneSpareThatTheNextGameLinkUses) {
  PortalClient().OnStatusMessage(PortalBrowser(), GameLink(7));
  ASSERT_TRUE(WaitFor([&] { return portal->SpareGameWindow() != nullptr; }));
  ASSERT_EQ(engine.spares.size(), 1u);
  VexaGameView* spare = portal->SpareGameWindow();
  EXPECT_EQ(engine.spares[0].parent, spare);
  EXPECT_EQ(portal->OpenGameWindows(), 0);  // not a game window yet
  // Still on the link: no second one.
  PortalClient().OnStatusMessage(PortalBrowser(), GameLink(7));
  PastTheSpareDelay();
  EXPECT_EQ(engine.spares.size(), 1u);
  // The click loads the game into it instead of making a browser.
  VexaGameView* game = FollowGameLink(GameLink(7));
  EXPECT_EQ(game, spare);
  EXPECT_EQ(engine.made.size(), 1u);
  EXPECT_EQ(engine.spares[0].browser->mainFrameLoads,
            QStringList{GameBrowserAddress(BuildEdition(), GameLink(7))});
  EXPECT_EQ(portal->OpenGameWindows(), 1);
  EXPECT_EQ(portal->SpareGameWindow(), nullptr);
}

TEST_F(WindowTest, NoSpareInASingleProcessRun) {
  engine.singleProcess = true;
  PortalClient().OnStatusMessage(PortalBrowser(), GameLink(7));
  PastTheSpareDelay();
  EXPECT_EQ(portal->SpareGameWindow(), nullptr);
  EXPECT_TRUE(engine.spares.empty());
}

TEST_F(WindowTest, EachTitleBarCommandReachesTheDesktopOrTheEngine) {
  VexaGameView* game = FollowGameLink(GameLink(9));
  ASSERT_NE(game, nullptr);
  auto browser = engine.made.at(1).browser;
  for (const TitleButtonSpec& b : kTitleButtons) {
    if (b.id == 20001) continue;  // closes the window: below
    SCOPED_TRACE(b.id);
    desktop.opened.clear();
    desktop.boxes.clear();
    const int reloads = browser->reloads;
    const int deletions = engine.cookieDeletions;
    game->OnTitleBarCommand(b.id);
    const GameCommand c = DecideGameCommand(b.id, BuildEdition());
    switch (c.action) {
      case GameAction::OpenPage:
        EXPECT_EQ(desktop.opened, std::vector<QString>{c.address});
        break;
      case GameAction::Reload:
        EXPECT_EQ(browser->reloads, reloads + 1);
        break;
      case GameAction::CleanCookies:
        ASSERT_EQ(desktop.boxes.size(), 1u);
        EXPECT_EQ(desktop.boxes[0].text, kCleanQuestion);
        EXPECT_EQ(desktop.boxes[0].owner, game);
        EXPECT_EQ(engine.cookieDeletions, deletions);  // answered Ok, not Yes
        break;
      default:
        break;
    }
    if (c.action != GameAction::OpenPage) {
      EXPECT_TRUE(desktop.opened.empty());
    }
  }
  // Yes to the cleaning question deletes the cookies.
  desktop.boxAnswer = MessageBoxAnswer::Yes;
  game->OnTitleBarCommand(20006);
  EXPECT_EQ(engine.cookieDeletions, 1);
}

TEST_F(WindowTest, TheGamePageTakesTheWholeScreenAndGivesItBack) {
  VexaGameView* game = FollowGameLink(GameLink(3));
  ASSERT_NE(game, nullptr);
  auto browser = engine.made.at(1).browser;
  const QRect before = game->geometry();
  engine.made.at(1).client->OnFullscreenModeChange(browser, true);
  EXPECT_TRUE(game->IsPageFullscreen());
  ASSERT_FALSE(engine.rects.empty());
  EXPECT_EQ(engine.rects.back().first, browser.get());
  EXPECT_EQ(engine.rects.back().second, game->rect());
  engine.made.at(1).client->OnFullscreenModeChange(browser, false);
  EXPECT_FALSE(game->IsPageFullscreen());
  EXPECT_EQ(game->geometry(), before);
  EXPECT_EQ(engine.rects.back().second, GameBrowserRect(before.width(), before.height()));
}

TEST_F(WindowTest, AResizedGameWindowKeepsItsTitleBarAndBrowserLayout) {
  VexaGameView* game = FollowGameLink(GameLink(4));
  ASSERT_NE(game, nullptr);
  auto browser = engine.made.at(1).browser;
  // As a window manager may size it: smaller, un-maximised, larger again.
  for (const QSize size : {QSize(1000, 600), QSize(640, 480), QSize(1920, 1050)}) {
    game->resize(size);
    QCoreApplication::processEvents();
    ASSERT_EQ(game->size(), size);
    const QList<QAbstractButton*> buttons = game->findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), static_cast<qsizetype>(kTitleButtons.size()));
    for (size_t i = 0; i < kTitleButtons.size(); ++i)
      EXPECT_EQ(buttons[static_cast<qsizetype>(i)]->geometry(),
                TitleButtonRect(kTitleButtons[i], size.width()))
          << size.width() << " " << kTitleButtons[i].id;
    ASSERT_FALSE(engine.rects.empty());
    EXPECT_EQ(engine.rects.back().first, browser.get());
    EXPECT_EQ(engine.rects.back().second, GameBrowserRect(size.width(), size.height()));
  }
}

// Read before the toolkit starts (as the launcher does, in main below),
// decoded once it is up: the same pictures as decoding them now; a missing
// one stays missing.
const QStringList kArtReadAtStart = {BitmapPath(kPortalSkinBitmap), PngPath(173), PngPath(174),
                                     BitmapPath(129), QStringLiteral(":/bitmaps/no-such-picture.bmp")};

TEST(ArtAtStart, PicturesReadBeforeTheToolkitMatchDirectDecoding) {
  for (const QString& path : kArtReadAtStart) EXPECT_EQ(ArtImage(path), QImage(path)) << path.toStdString();
  EXPECT_FALSE(ArtImage(BitmapPath(kPortalSkinBitmap)).isNull());
  EXPECT_TRUE(ArtImage(kArtReadAtStart.last()).isNull());
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // No display: the toolkit draws into memory.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  PreloadArt(kArtReadAtStart);
  QApplication app(argc, argv);
  DecodePreloadedArt();
  QApplication::setQuitOnLastWindowClosed(false);
  InitArtResources();
  const int code = RUN_ALL_TESTS();
  FinishArtPreloads();  // before the toolkit goes, as the launcher does
  return code;
}
