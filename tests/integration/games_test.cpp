#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "Harness.h"
#include "build_config.h"
#include "engine/qt/QtBrowser.h"
#include "game/VexaGameView.h"
#include "portal/CVexaClientDlg.h"

using namespace harness;

namespace {

const QString kHost = QStringLiteral(VEXA_ORVLPLAY_WEB_HOST);

QString Arcade(const QString& query = QString()) {
  return SiteUrl(kHost, QStringLiteral("/mini/play/arcade") + query);
}

class GamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (VexaGameView* g : Portal()->findChildren<VexaGameView*>()) g->OnTitleBarCommand(20001);
    ASSERT_TRUE(WaitFor([] { return VexaGameView::LiveCount() == 0; }));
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

}  // namespace

// With the engine's GPU process, as players run it (software GL here).
int main(int argc, char** argv) { return harness::Main(argc, argv, {}, true); }
