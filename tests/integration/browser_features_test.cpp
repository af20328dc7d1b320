/*
 * Checks what the browser offers its user: the context menu, reload keys, developer tools and
 * downloads. The suite is instantiated for two targets, so a test runs once on the portal's own
 * view and once on a game window's. SetUp puts the shared program back into a known state and
 * leaves the view and its beacon name in the fixture; the tests then send real input and judge the
 * outcome by the demo site's beacons, the recorded traces and the save requests. The program
 * outlives the single test, so counts are compared with a value taken beforehand.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "Harness.h"
#include "browser/DownloadRules.h"
#include "engine/qt/BrowserPage.h"
#include "engine/qt/BrowserView.h"
#include "game/TitleBarLayout.h"
#include "game/VexaGameView.h"
#include "portal/CVexaClientDlg.h"

using namespace harness;

namespace {

const QString kMini = (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/mini/index/91"));
// The window ends up on this address with "?v=2" added, which is what SetUp waits for.
const QString kGame12 = (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/mini/play/9112"));

// Hidden windows are passed over, so one that was closed but not yet destroyed does not count.
// With several open, the last one found is returned and `count` tells how many there were.
QWidget* DevToolsWindow(int* count = nullptr) {
  QWidget* found = nullptr;
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->windowTitle() == QStringLiteral("DevTools")) {
      found = w;
      ++n;
    }
  }
  if (count) *count = n;
  return found;
}

// The browser under test: the portal's, or a game window's.
struct Target {
  const char* name;
  bool game;
};

class BrowserFeaturesTest : public ::testing::TestWithParam<Target> {
 protected:
  void SetUp() override {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->windowTitle() == QStringLiteral("DevTools")) w->close();
    }
    for (VexaGameView* g : Portal()->findChildren<VexaGameView*>()) g->OnTitleBarCommand(kGameCloseCommand);
    // Closing may need turns of the event loop, so wait until nothing of the previous test is left
    // before choosing a view.
    ASSERT_TRUE(WaitFor([] { return Portal()->OpenGameWindows() == 0 && !DevToolsWindow(); }));
    if (UrlOf(PortalView()) != kMini) {
      ASSERT_TRUE(LoadAndWait(PortalView(), kMini));
    }
    m_view = PortalView();
    m_page = QStringLiteral("mini-orvl");
    if (GetParam().game) {
      Portal()->OpenGameWindow(kGame12);
      VexaGameView* game = WaitForGameWindow();
      ASSERT_NE(game, nullptr);
      m_view = ViewOf(game);
      m_page = QStringLiteral("game");
      ASSERT_TRUE(WaitForUrl(m_view, kGame12 + QStringLiteral("?v=2")));
    }
    // The beacon shows that the site has served this kind of page, but it may stem from an earlier
    // test; PageReady asks the document now in the view.
    ASSERT_TRUE(WaitFor([&] { return Beacons(m_page) >= 1 && PageReady(m_view); }));
    m_view->activateWindow();
    m_view->setFocus();
    // Comes last, so that a test expecting a trace to be absent is not misled by set-up or by the
    // test before.
    ClearTraces();
  }

  QWidget* Input() { return m_view->focusProxy() ? m_view->focusProxy() : m_view; }

  // Waits for one more load beacon of the page after `action`.
  bool Reloads(const std::function<void()>& action) {
    const int before = Beacons(m_page);
    action();
    // At least one more, not exactly one: two beacons may arrive between two looks at the count.
    return WaitFor([&] { return Beacons(m_page) >= before + 1; });
  }

  BrowserView* m_view = nullptr;
  QString m_page;
};

TEST_P(BrowserFeaturesTest, ContextMenuEndsWithReloadAndDeveloperTools) {
  QMenu* menu = nullptr;
  // A page just shown may ignore the first click, so it is repeated until a menu pops up, with two
  // seconds for each try.
  ASSERT_TRUE(WaitFor([&] {
    QTest::mouseClick(Input(), Qt::RightButton, {}, QPoint(300, 300));
    return WaitFor(
        [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 2000);
  }));
  // Positions are counted from the end, since the number of engine entries varies: with six
  // actions the separator is at 3, reload at 4 and developer tools at 5.
  const QList<QAction*> actions = menu->actions();
  ASSERT_GE(actions.size(), 4);  // the engine's own entries come first
  EXPECT_TRUE(actions.at(actions.size() - 3)->isSeparator());
  EXPECT_EQ(actions.at(actions.size() - 2)->text(), QStringLiteral("刷新"));
  EXPECT_EQ(actions.at(actions.size() - 1)->text(), QStringLiteral("开发者选项"));
  QAction* reload = actions.at(actions.size() - 2);
  EXPECT_TRUE(Reloads([&] {
    reload->trigger();
    menu->close();
  }));
}

TEST_P(BrowserFeaturesTest, F5ReloadsWithOrWithoutModifiers) {
  EXPECT_TRUE(Reloads([&] { QTest::keyClick(Input(), Qt::Key_F5); }));
  ASSERT_TRUE(WaitFor([&] { return PageReady(m_view); }));
  EXPECT_TRUE(Reloads([&] { QTest::keyClick(Input(), Qt::Key_F5, Qt::ControlModifier); }));
}

TEST_P(BrowserFeaturesTest, F12OpensOneDevToolsWindowOwnedByTheBrowserWindow) {
  QTest::keyClick(Input(), Qt::Key_F12);
  ASSERT_TRUE(WaitFor([] { return DevToolsWindow() != nullptr; }));
  QWidget* tools = DevToolsWindow();
  EXPECT_EQ(tools->parentWidget(), m_view->window());
  ASSERT_NE(tools->windowHandle(), nullptr);
  // The widget parent and the native window's transient parent are separate links, so both are
  // checked.
  EXPECT_EQ(tools->windowHandle()->transientParent(), m_view->window()->windowHandle());
  // The second key reaches the open window at once; nothing is left to come.
  QTest::keyClick(Input(), Qt::Key_F12);
  QCoreApplication::processEvents();
  int count = 0;
  DevToolsWindow(&count);
  EXPECT_EQ(count, 1);
  tools->close();
}

TEST_P(BrowserFeaturesTest, DownloadGoesThroughTheSaveDialogAndTheGameStays) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("saved.bin"));
  AnswerSaveDialog(target);
  // The harness keeps its save requests for the whole run, hence the count before.
  const qsizetype dialogsBefore = SaveDialogsShown().size();
  const QString pageUrl = UrlOf(m_view);
  // "play" in the query keeps the request in the game window.
  ASSERT_TRUE(ClickNewLink(m_view, QStringLiteral("/download/sample.bin?from=play")));
  ASSERT_TRUE(WaitFor([&] { return TraceSeen(kDownloadDoneTrace); }, 20000));
  ASSERT_EQ(SaveDialogsShown().size(), dialogsBefore + 1);
  const SaveDialogRequest dialog = SaveDialogsShown().last();
  EXPECT_TRUE(dialog.proposedPath.endsWith(QStringLiteral("/sample.bin")))
      << dialog.proposedPath.toStdString();
  EXPECT_EQ(dialog.owner, m_view->window());
  QFile f(target);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  ASSERT_EQ(bytes.size(), 65536);
  bool same = true;
  // The site's byte i is (i * 31 + 7) mod 256: byte 5 is 162, which a signed char would hold as
  // -94, hence the cast.
  for (int i = 0; i < bytes.size(); ++i)
    same = same && static_cast<unsigned char>(bytes[i]) == ((i * 31 + 7) & 0xFF);
  EXPECT_TRUE(same);
  EXPECT_EQ(UrlOf(m_view), pageUrl);
}

TEST_P(BrowserFeaturesTest, CancelledSaveDialogWritesNothing) {
  AnswerSaveDialog(QString());
  const qsizetype dialogsBefore = SaveDialogsShown().size();
  ASSERT_TRUE(ClickNewLink(m_view, QStringLiteral("/download/other.bin?from=play")));
  ASSERT_TRUE(WaitFor([&] { return SaveDialogsShown().size() == dialogsBefore + 1; }));
  const QString folder = QFileInfo(SaveDialogsShown().last().proposedPath).absolutePath();
  // The part written while the dialog was open goes with the answer.
  EXPECT_TRUE(WaitFor([&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty(); }));
  // Meaningful only because SetUp cleared the traces.
  EXPECT_FALSE(TraceSeen(kDownloadDoneTrace));
}

INSTANTIATE_TEST_SUITE_P(Browsers, BrowserFeaturesTest,
                         ::testing::Values(Target{"portal", false}, Target{"game", true}),
                         [](const ::testing::TestParamInfo<Target>& info) {
                           // Becomes the end of the test's name, where googletest accepts only
                           // letters, digits and underscores.
                           return std::string(info.param.name);
                         });

}  // namespace

int main(int argc, char** argv) { return harness::Main(argc, argv); }
