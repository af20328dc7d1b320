// Downloads with the real engine: who may start one, the name proposed, the
// file in its place, and nothing half-written left behind.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <iostream>

#include "Harness.h"
#include "browser/DownloadRules.h"
#include "engine/qt/BrowserPage.h"
#include "engine/qt/BrowserView.h"
#include "game/TitleBarLayout.h"
#include "game/VexaGameView.h"
#include "platform/DownloadProgressWindow.h"
#include "portal/CVexaClientDlg.h"

using namespace harness;

namespace {

// Written out in full, so it has to agree with the host the build is configured for: the harness
// maps just the build's hosts and its own extra ones to the demo site.
const QString kMini = QStringLiteral("http://www.orvlgame.test/mini/index/91");
const QString kGame12 = QStringLiteral("http://www.orvlgame.test/mini/play/9112");

// The harness points HOME at a temporary folder before the program starts, so this lies in there
// and SetUp may delete it. The path is cleaned because a test compares it as text with the
// proposed one.
QString Downloads() {
  return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
}

// Hidden files are listed too, so a partial file with a leading dot is noticed. A folder that does
// not exist also gives an empty list.
QStringList FilesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

// Null when no progress window is visible; a hidden one that still awaits deletion counts as gone.
DownloadProgressWindow* ProgressWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* p = qobject_cast<DownloadProgressWindow*>(w); p && p->isVisible()) return p;
  }
  return nullptr;
}

// Compares with the demo site's pattern, in which byte 9 is (9 * 31 + 7) & 0xFF = 286 - 256 = 30.
// Empty input passes, so callers check the size as well.
bool SamePayload(const QByteArray& bytes) {
  for (int i = 0; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) != ((i * 31 + 7) & 0xFF)) return false;
  }
  return true;
}

// The tests share one running program and one download folder. SetUp clears windows, files, traces
// and boxes, but the harness keeps its save requests, so tests compare their number with one taken
// at the start.
class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (VexaGameView* g : Portal()->findChildren<VexaGameView*>()) g->OnTitleBarCommand(kGameCloseCommand);
    ASSERT_TRUE(WaitFor([] { return Portal()->OpenGameWindows() == 0 && !ProgressWindow(); }));
    if (UrlOf(PortalView()) != kMini) {
      ASSERT_TRUE(LoadAndWait(PortalView(), kMini));
    }
    // The folder itself goes, not just its files, so the program has to make it again when a
    // download needs it.
    QDir(Downloads()).removeRecursively();
    ClearTraces();
    ClearBoxes();
  }

  // A game window nobody has clicked in yet.
  BrowserView* FreshGameView() {
    // Opens a new window at each call, so a click made for an earlier case cannot pass as the
    // user's gesture in this one. The view belongs to the game window and dies with it; null means
    // the window or its page did not come in time.
    Portal()->OpenGameWindow(kGame12);
    VexaGameView* game = WaitForGameWindow();
    if (!game) return nullptr;
    BrowserView* view = ViewOf(game);
    if (!WaitFor([&] { return UrlOf(view) == kGame12 + QStringLiteral("?v=2") && PageReady(view); }))
      return nullptr;
    return view;
  }
};

// The same address is requested in three ways, and only the click may lead to a save dialog. The
// two scripts must end in a refusal trace instead.
TEST_F(DownloadTest, OnlyADownloadTheUserStartedIsOffered) {
  struct Case {
    const char* how;
    QString script;  // empty: the user clicks a link
    bool offered;
  };
  const QString garbage = QStringLiteral("/download/garbage.bin?from=play");
  const std::vector<Case> cases = {
      {"script navigation", QStringLiteral("location.href='%1'").arg(garbage), false},
      {"hidden frame",
       QStringLiteral("var f=document.createElement('iframe');f.style.display='none';"
                      "f.src='%1';document.body.appendChild(f)")
           .arg(garbage),
       false},
      {"user click", QString(), true},
  };
  AnswerSaveDialog(QString());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    BrowserView* view = FreshGameView();
    ASSERT_NE(view, nullptr);
    // Cleared once the page is up, so a refusal seen below belongs to this case.
    ClearTraces();
    const qsizetype dialogs = SaveDialogsShown().size();
    if (c.script.isEmpty()) {
      ASSERT_TRUE(ClickNewLink(view, garbage));
    } else {
      // The trailing "true" gives the script a plain value to hand back, instead of the address or
      // the frame element.
      RunJs(view, c.script + QStringLiteral(";true"));
    }
    if (c.offered) {
      ASSERT_TRUE(WaitFor([&] { return SaveDialogsShown().size() > dialogs; }));
      EXPECT_EQ(SaveDialogsShown().last().owner, view->window());
    } else {
      // The trace is the sign that the decision has been made; counting dialogs before it would
      // prove nothing.
      ASSERT_TRUE(WaitFor([&] { return TraceSeen(kDownloadRefusedTrace); }));
      EXPECT_EQ(SaveDialogsShown().size(), dialogs);
    }
    // Nothing half-written either way.
    EXPECT_TRUE(WaitFor([&] { return FilesIn(Downloads()).isEmpty(); }))
        << FilesIn(Downloads()).join(QLatin1Char(' ')).toStdString();
    for (VexaGameView* g : Portal()->findChildren<VexaGameView*>()) g->OnTitleBarCommand(kGameCloseCommand);
    ASSERT_TRUE(WaitFor([] { return Portal()->OpenGameWindows() == 0; }));
  }
}

// Pairs a route with the name that must be proposed. In the last one the address decodes to
// "../.hidden", a line feed and ".bin"; the step to the parent folder, the leading dot and the
// line feed must all go, which leaves "hidden.bin".
TEST_F(DownloadTest, TheServersNameIsProposedAndTheFileLandsWhereChosen) {
  struct Case {
    QString path;
    QString proposed;
  };
  const std::vector<Case> cases = {
      {QStringLiteral("/cd-plain"), QStringLiteral("report-2024.pdf")},
      {QStringLiteral("/cd-utf8"), QStringLiteral("遊戲補丁 v1.2.zip")},
      {QStringLiteral("/download/..%2F.hidden%0A.bin"), QStringLiteral("hidden.bin")},
  };
  QTemporaryDir chosen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    const QString target = chosen.filePath(c.proposed);
    // The target is in a folder apart from the download folder, so the checks below can tell the
    // finished file from a part left behind.
    AnswerSaveDialog(target);
    ClearTraces();
    const qsizetype dialogs = SaveDialogsShown().size();
    ASSERT_TRUE(ClickNewLink(PortalView(), c.path));
    // The file is opened only after the done trace; before it, the target may be missing or
    // incomplete.
    ASSERT_TRUE(WaitFor([&] { return TraceSeen(kDownloadDoneTrace); }, 30000));
    ASSERT_GT(SaveDialogsShown().size(), dialogs);
    // The download folder is made when missing, and proposed.
    EXPECT_EQ(SaveDialogsShown().last().proposedPath, Downloads() + QLatin1Char('/') + c.proposed);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes.size(), 65536);
    EXPECT_TRUE(SamePayload(bytes));
    EXPECT_TRUE(FilesIn(Downloads()).isEmpty()) << FilesIn(Downloads()).join(QLatin1Char(' ')).toStdString();
  }
  // Clicking a download link must not navigate the portal away from its page.
  EXPECT_EQ(UrlOf(PortalView()), kMini);
}

TEST_F(DownloadTest, CancelledOrAbandonedDownloadsLeaveNothing) {
  QTemporaryDir chosen;
  // In the save dialog.
  AnswerSaveDialog(QString());
  ASSERT_TRUE(ClickNewLink(PortalView(), QStringLiteral("/download/slow.bin")));
  // The folder is empty before the download begins too, so wait for the cancellation itself before
  // looking at it.
  ASSERT_TRUE(WaitFor([] {
    return TraceSeen(
        QStringLiteral("VexaClient: a download was cancelled in the save dialog, "
                       "its partial file removed\n"));
  }));
  EXPECT_TRUE(WaitFor([&] { return FilesIn(Downloads()).isEmpty(); }))
      << FilesIn(Downloads()).join(QLatin1Char(' ')).toStdString();

  // With the progress window's button, while it runs.
  AnswerSaveDialog(chosen.filePath(QStringLiteral("big.iso")));
  // The size is 1024 * 1024 * 1024 bytes, which the progress window has to show as "1.00 GB". The
  // download must still be running when the button is clicked.
  ASSERT_TRUE(ClickNewLink(PortalView(), QStringLiteral("/download-big?size=1073741824&pace=50")));
  ASSERT_TRUE(WaitFor([] { return ProgressWindow() != nullptr; }));
  DownloadProgressWindow* progress = ProgressWindow();
  EXPECT_EQ(progress->parentWidget(), PortalView()->window());
  EXPECT_EQ(progress->windowTitle(), QStringLiteral("下載中"));
  const QList<QLabel*> labels = progress->findChildren<QLabel*>();
  // The total may appear only after the window does, so the labels are read again until one shows
  // it.
  ASSERT_TRUE(WaitFor([&] {
    for (QLabel* l : labels) {
      if (l->text().contains(QStringLiteral("/ 1.00 GB"))) return true;
    }
    return false;
  }));
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                          [](QLabel* l) { return l->text() == QStringLiteral("big.iso"); }));
  EXPECT_FALSE(FilesIn(Downloads()).isEmpty());  // the part, while it runs
  auto* cancel = progress->findChild<QPushButton*>(QStringLiteral("cancel"));
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->geometry(), DownloadProgressWindow::kCancelRect);
  QTest::mouseClick(cancel, Qt::LeftButton);
  // From here on `progress` may be a dead pointer; the window is looked up afresh.
  EXPECT_TRUE(WaitFor([] { return ProgressWindow() == nullptr; }));
  EXPECT_TRUE(WaitFor([&] { return FilesIn(Downloads()).isEmpty(); }))
      << FilesIn(Downloads()).join(QLatin1Char(' ')).toStdString();
  EXPECT_FALSE(QFile::exists(chosen.filePath(QStringLiteral("big.iso"))));
  // Cancelling is the user's own choice, so no failure box may follow.
  EXPECT_TRUE(BoxesShown().isEmpty());
}

// A download that breaks after part of it came: the engine may resume it by
// itself, but the player sees one dialog, one progress window and, once the
// engine has given up, one box that names the file and the reason.
TEST_F(DownloadTest, ABrokenDownloadIsToldOnceAndLeavesNothing) {
  struct Case {
    const char* route;
    QString reason;
  };
  const std::vector<Case> cases = {
      // Reset: not resumed.
      {"/download-cut?at=10485760", QStringLiteral("網路連線中斷")},
      // Closed short of its length, every time it is resumed.
      {"/download-cut?at=10485760&close=fin", QStringLiteral("網路連線中斷")},
      // Closed short, then the server fails when it is resumed.
      {"/download-cut?at=10485760&close=fin&status=500", QStringLiteral("伺服器出錯")},
  };
  QTemporaryDir chosen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    // Sets the site's fetch count back, so the figure read below is this case's alone.
    ResetStats();
    ClearBoxes();
    ClearTraces();
    const qsizetype dialogs = SaveDialogsShown().size();
    AnswerSaveDialog(chosen.filePath(QStringLiteral("cut.bin")));
    ASSERT_TRUE(ClickNewLink(PortalView(), QString::fromLatin1(c.route)));
    // The box comes only when the engine has stopped trying, hence the long limit.
    ASSERT_TRUE(WaitFor([] { return !BoxesShown().isEmpty(); }, 60000));
    // The number of fetches is the engine's affair and is only printed; what matters is that it
    // has not grown by the time the second download is done.
    const int fetches = Beacons(QStringLiteral("download-cut"));
    std::cout << "[ NOTE ] " << c.route << ": " << fetches << " fetch(es)\n";
    // A download that works, as a mark in time: by its end anything the
    // broken one still had coming would have come.
    AnswerSaveDialog(chosen.filePath(QStringLiteral("after.bin")));
    ASSERT_TRUE(ClickNewLink(PortalView(), QStringLiteral("/download/after.bin")));
    // A missing file has size 0, so this waits for the complete file at its final place.
    ASSERT_TRUE(
        WaitFor([&] { return QFileInfo(chosen.filePath(QStringLiteral("after.bin"))).size() == 65536; }));
    // Removed so that the chosen folder must be empty at the end, unless the broken download left
    // something there.
    QFile::remove(chosen.filePath(QStringLiteral("after.bin")));

    EXPECT_EQ(Beacons(QStringLiteral("download-cut")), fetches);
    ASSERT_EQ(BoxesShown().size(), 1);
    const MessageBoxRequest box = BoxesShown().first();
    EXPECT_TRUE(box.text.contains(QStringLiteral("cut.bin"))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(c.reason)) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("已刪除"))) << box.text.toStdString();
    EXPECT_EQ(box.owner, PortalView()->window());
    // One dialog for the broken download and one for the mark; a resumed download that asked again
    // would make it three.
    EXPECT_EQ(SaveDialogsShown().size(), dialogs + 2);  // one each
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_EQ(TraceCount(kDownloadDoneTrace), 1);  // the mark's
    EXPECT_TRUE(FilesIn(Downloads()).isEmpty()) << FilesIn(Downloads()).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QDir(chosen.path()).isEmpty());
  }
}

// The close question blocks inside the portal's command while the handler plays the user and keeps
// events running. A download arriving then must wait with its dialog until the question is
// answered.
TEST_F(DownloadTest, NoSaveDialogOverTheCloseQuestion) {
  AnswerSaveDialog(QString());
  const qsizetype dialogs = SaveDialogsShown().size();
  bool asked = false;
  // Reached only through the desktop's blocking ShowBox. The checks inside are EXPECTs because
  // googletest's ASSERTs return without a value, which a function returning an answer cannot do.
  SetBoxHandler([&](const MessageBoxRequest& box) {
    asked = true;
    // A download the user started reaches the launcher while the question waits.
    EXPECT_TRUE(ClickNewLink(PortalView(), QStringLiteral("/download/late.bin")));
    EXPECT_TRUE(WaitFor([&] { return !FilesIn(Downloads()).isEmpty(); }));  // its part is written
    bool turned = false;
    // Lets the event loop run another 100 ms, so a dialog that came too early would have been
    // recorded before the count is compared.
    QTimer::singleShot(100, qApp, [&] { turned = true; });
    EXPECT_TRUE(WaitFor([&] { return turned; }));
    EXPECT_EQ(SaveDialogsShown().size(), dialogs);
    EXPECT_EQ(box.text, kCloseQuestion);
    // "No" keeps the portal open, as the last check of the test confirms.
    return MessageBoxAnswer::No;
  });
  Portal()->OnPortalCommand(10005);  // the close button
  // The handler refers to this test's local variables, so it must be gone before they are.
  SetBoxHandler({});
  EXPECT_TRUE(asked);
  // Once it is answered, the dialog comes.
  EXPECT_TRUE(WaitFor([&] { return SaveDialogsShown().size() == dialogs + 1; }));
  EXPECT_TRUE(WaitFor([&] { return FilesIn(Downloads()).isEmpty(); }));
  EXPECT_TRUE(Portal()->isVisible());
}

// The download fails while the save dialog is still unanswered. The answer then decides: a path
// means the user wanted the file and gets a box, while an empty one counts as a cancellation and
// stays silent.
TEST_F(DownloadTest, AFailureWhileTheDialogIsOpenIsToldOnlyIfTheUserWantedTheFile) {
  struct Case {
    const char* answer;
    bool told;
  };
  const std::vector<Case> cases = {{"save", true}, {"cancel", false}};
  QTemporaryDir chosen;
  // The handler writes to a variable of the loop below. The destructor removes it even when an
  // ASSERT leaves the test early.
  struct Restore {
    ~Restore() { SetSaveDialogHandler({}); }
  } restore;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ClearBoxes();
    ClearTraces();
    // Holding the callback keeps the dialog open as far as the program can tell; calling it later
    // is the user's answer.
    SaveDialogDone held;
    // The player takes their time choosing a folder.
    SetSaveDialogHandler([&](const SaveDialogRequest&, SaveDialogDone done) { held = std::move(done); });
    ASSERT_TRUE(ClickNewLink(PortalView(), QStringLiteral("/download-cut")));
    // TraceSeen matches whole entries, while this looks for the beginning of a message, so the
    // entries are joined and searched.
    const auto interrupted = [] {
      return Traces().join(QString()).contains(QStringLiteral("VexaClient: a download was interrupted"));
    };
    // Both are needed: the dialog has been asked for and the download has already broken off.
    ASSERT_TRUE(WaitFor([&] { return held && interrupted(); }));
    // The part is gone at once, the user not yet bothered.
    EXPECT_TRUE(WaitFor([&] { return FilesIn(Downloads()).isEmpty(); }));
    EXPECT_TRUE(BoxesShown().isEmpty());
    const QString target = chosen.filePath(QStringLiteral("cut.bin"));
    held(c.told ? target : QString());
    if (c.told) {
      EXPECT_TRUE(WaitFor([] { return !BoxesShown().isEmpty(); }));
    } else {
      EXPECT_TRUE(WaitFor([] {
        return TraceSeen(QStringLiteral(
            "VexaClient: a download was cancelled in the save dialog, its partial file removed\n"));
      }));
      EXPECT_TRUE(BoxesShown().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(target));
  }
}

// A huge download into a nearly full folder: a small file system of its own
// over the download folder (needs a mount namespace of the test's own).
TEST_F(DownloadTest, AFullDiskIsToldAndFreed) {
  // SetUp removed the folder, and a mount needs an existing directory to go on.
  QDir().mkpath(Downloads());
  const QByteArray folder = QFile::encodeName(Downloads());
  // The 2 MiB file system covers just the download folder, so it is the partial file that runs out
  // of room, not the chosen target. Without the right to mount, the test is skipped.
  if (::mount("vexa-test", folder.constData(), "tmpfs", 0, "size=2m") != 0)
    GTEST_SKIP() << "cannot mount a small file system here (needs root in a private mount namespace)";
  // Undoes the mount on each way out of the test, failed ASSERTs included; otherwise the next
  // SetUp could not remove the folder. MNT_DETACH takes it out of the tree even while a file on it
  // is open.
  struct Unmount {
    QByteArray path;
    ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
  } unmount{folder};
  QTemporaryDir chosen;
  AnswerSaveDialog(chosen.filePath(QStringLiteral("big.iso")));
  ASSERT_TRUE(ClickNewLink(PortalView(), QStringLiteral("/download-big")));  // 10 GB announced
  ASSERT_TRUE(WaitFor([] { return !BoxesShown().isEmpty(); }, 60000));
  const MessageBoxRequest box = BoxesShown().last();
  EXPECT_TRUE(box.text.contains(QStringLiteral("磁碟空間不足"))) << box.text.toStdString();
  EXPECT_TRUE(box.text.contains(QStringLiteral("big.iso"))) << box.text.toStdString();
  // The part has to be deleted after the failure, which gives the space back.
  EXPECT_TRUE(WaitFor([&] { return FilesIn(Downloads()).isEmpty(); }))
      << FilesIn(Downloads()).join(QLatin1Char(' ')).toStdString();
  EXPECT_FALSE(TraceSeen(kDownloadDoneTrace));
  EXPECT_FALSE(QFile::exists(chosen.filePath(QStringLiteral("big.iso"))));
}

}  // namespace

// A main of its own instead of googletest's: the harness must first let the engine's helper
// processes, which start this same executable, go their own way, and must bring up the site and
// the program before the tests run.
int main(int argc, char** argv) { return harness::Main(argc, argv); }
