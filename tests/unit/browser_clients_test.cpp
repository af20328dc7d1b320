/*
 * Drives the portal's and the game window's browser clients through their engine callbacks, with
 * fakes in place of the browser, the window and the download and menu objects. No engine or event
 * loop runs: a test makes the calls in the order an engine would, then reads what the fakes
 * recorded. Behaviour common to both clients is written once as typed tests, while the navigation
 * rules, which depend on the edition, go through EditionClient. A navigation ends in one of three
 * ways: it loads in place, asks the delegate for a game window, or is handed to the delegate to
 * open outside. Trace lines are compared as well, so a change of their number or order fails here.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "browser/DownloadRules.h"
#include "browser/NavigationRules.h"
#include "browser/RecoveryRules.h"
#include "browser/VexaGameSimleClient.h"
#include "browser/VexaSimleClient.h"
#include "edition/Edition.h"
#include "fakes.h"
#include "qt_print.h"

namespace {

// The clients take the build's edition; these let both editions be driven through a client.
template <class Client>
class EditionClient : public Client {
 public:
  // The base constructor has already set the build's edition, and this overwrites it. The base
  // depends on the template parameter, so the member is found only through this->.
  explicit EditionClient(int edition) { this->m_nEdition = edition; }
};

// ---------------------------------------------------------------------------
// What both clients share.

template <class Client>
class SharedClientBehaviour : public testing::Test {
 protected:
  std::shared_ptr<Client> client = std::make_shared<Client>();
  // The two browsers need different window handles, because the client tells browsers apart by
  // handle. The second argument of MakeFakeBrowser marks a pop-up.
  std::shared_ptr<FakeBrowser> mainBrowser = MakeFakeBrowser(101);
  std::shared_ptr<FakeBrowser> popup = MakeFakeBrowser(202, true);
  DelegateRecorder window;
  TraceCapture traces;

  SharedClientBehaviour() { client->SetDelegate(&window); }
};

using ClientTypes = testing::Types<VexaSimleClient, VexaGameSimleClient>;
// Each TYPED_TEST below runs once per class in this list. A client added here has to meet all of
// the shared rules.
TYPED_TEST_SUITE(SharedClientBehaviour, ClientTypes);

TYPED_TEST(SharedClientBehaviour, StartsWithTheBuildEditionAndNoBrowser) {
  EXPECT_EQ(this->client->GetEdition(), BuildEdition());
  EXPECT_EQ(this->client->GetBrowser(), nullptr);
  // A handle of 0 means that no browser has been tracked yet.
  EXPECT_EQ(this->client->GetBrowserWindowHandle(), 0u);
}

// True from OnBeforePopup stops the new window. Dispositions 3 to 6 are folded, meaning the target
// loads in the main frame of the browser that asked; for the others the client returns false and
// loads nothing itself.
TYPED_TEST(SharedClientBehaviour, PopupRuleForEveryDisposition) {
  const QString target = QStringLiteral("http://h.test/mini/play/7");
  for (int d = 0; d <= 9; ++d) {
    SCOPED_TRACE(d);
    // A new browser for each value keeps the recorded loads apart and keeps the per-browser limit
    // on folded loads out of the result.
    auto browser = MakeFakeBrowser(300 + d);
    this->traces.lines.clear();
    const bool folds = d >= 3 && d <= 6;
    EXPECT_EQ(this->client->OnBeforePopup(browser, target, static_cast<WindowDisposition>(d)), folds);
    EXPECT_EQ(browser->mainFrameLoads, folds ? QStringList{target} : QStringList{});
    EXPECT_EQ(this->traces.lines, QStringList{folds ? kPopupFoldedTrace : kPopupTrace});
    EXPECT_TRUE(browser->focusedFrameLoads.isEmpty());
  }
  // Folding is a load of the same browser, nothing more: no game window, nothing opened outside.
  EXPECT_TRUE(this->window.gameWindowRequests.isEmpty());
  EXPECT_TRUE(this->window.opened.empty());
}

// Suppressing the window does not depend on whether the load can be made: an empty target or a
// null browser still returns true and still writes the folded trace.
TYPED_TEST(SharedClientBehaviour, FoldedPopupWithoutTargetOrBrowserLoadsNothing) {
  EXPECT_TRUE(this->client->OnBeforePopup(this->mainBrowser, QString(), WindowDisposition::NewForegroundTab));
  EXPECT_TRUE(this->mainBrowser->mainFrameLoads.isEmpty());
  EXPECT_TRUE(
      this->client->OnBeforePopup(nullptr, QStringLiteral("http://h.test/"), WindowDisposition::NewPopup));
  EXPECT_EQ(this->traces.lines, (QStringList{kPopupFoldedTrace, kPopupFoldedTrace}));
}

TYPED_TEST(SharedClientBehaviour, FoldedPopupLoadsOnlyWebAddresses) {
  // Still suppressed: the new window never opens, whatever its target.
  for (const QString& target : {QStringLiteral("javascript:alert(document.cookie)"),
                                QStringLiteral("file:///etc/passwd"), QStringLiteral("data:text/html,x"),
                                QStringLiteral("chrome://settings"), QStringLiteral("h.test/mini/play/1")}) {
    // The last target has no scheme and is not completed to a web address, so it is treated like
    // the other four.
    for (const int d : {3, 4, 5, 6}) {
      EXPECT_TRUE(this->client->OnBeforePopup(this->mainBrowser, target, static_cast<WindowDisposition>(d)));
    }
  }
  EXPECT_TRUE(this->mainBrowser->mainFrameLoads.isEmpty())
      << this->mainBrowser->mainFrameLoads.join(QLatin1Char(' ')).toStdString();
  // Five targets times four dispositions make 20 lines. All are folds and none a refusal, so a
  // target that is not loaded does not use up the allowance tested next.
  EXPECT_EQ(this->traces.lines.size(), 20);
  EXPECT_EQ(this->traces.lines.count(kPopupFoldedTrace), 20);
}

TYPED_TEST(SharedClientBehaviour, PopupStormLoadsAFewPerSecondPerBrowserAndRefusesTheRest) {
  qint64 now = 1000;
  // The client reads its time from this function. The lambda refers to the local variable, so the
  // clock stands still until the test moves it.
  this->client->m_nowMs = [&now] { return now; };
  auto other = MakeFakeBrowser(303);
  QStringList targets;
  for (int i = 0; i < 10; ++i) {
    targets << QStringLiteral("http://h.test/p%1").arg(i);
    // A refused request returns true as well; false would let the engine open the window.
    EXPECT_TRUE(this->client->OnBeforePopup(this->mainBrowser, targets.last(), WindowDisposition::NewPopup));
  }
  // The first requests of the burst are the ones that load, in the order they came; the rest never
  // reach the main frame.
  EXPECT_EQ(this->mainBrowser->mainFrameLoads, targets.mid(0, kFoldedLoadsPerSecond));
  EXPECT_EQ(this->traces.lines.count(kPopupFoldedTrace), kFoldedLoadsPerSecond);
  EXPECT_EQ(this->traces.lines.count(kPopupRefusedTrace), 10 - kFoldedLoadsPerSecond);
  // The engine holds the page's next ones until the second is over.
  EXPECT_EQ(this->mainBrowser->popupHolds, QList<qint64>(10 - kFoldedLoadsPerSecond, kFoldedLoadWindowMs));
  // Another browser has its own allowance.
  EXPECT_TRUE(this->client->OnBeforePopup(other, targets[0], WindowDisposition::NewForegroundTab));
  EXPECT_EQ(other->mainFrameLoads, QStringList{targets[0]});
  // A second later the first browser may fold again.
  now += kFoldedLoadWindowMs;
  // The burst was at 1000 and the clock now reads 1000 plus the window length, so a full window is
  // already enough and not one millisecond more is needed.
  EXPECT_TRUE(this->client->OnBeforePopup(this->mainBrowser, targets[9], WindowDisposition::NewWindow));
  EXPECT_EQ(this->mainBrowser->mainFrameLoads.last(), targets[9]);
  // Never a window of its own, nothing outside.
  EXPECT_TRUE(this->window.opened.empty());
}

TYPED_TEST(SharedClientBehaviour, TracksTheFirstBrowserUntilItCloses) {
  // Walks one client through a whole cycle: nothing tracked, the first browser tracked, others
  // ignored, the tracked one closed, and a new one taken up.
  auto& c = *this->client;
  c.OnAfterCreated(nullptr);
  EXPECT_EQ(c.GetBrowser(), nullptr);

  c.OnAfterCreated(this->mainBrowser);
  c.OnAfterCreated(this->popup);  // later browsers are not tracked
  EXPECT_EQ(c.GetBrowser(), this->mainBrowser);
  EXPECT_EQ(c.GetBrowserWindowHandle(), 101u);

  // A close clears the tracked browser only when the handles match, 202 against 101 here.
  // Otherwise closing a pop-up would leave the client without its main browser.
  c.OnBeforeClose(this->popup);  // another browser's close changes nothing
  c.OnBeforeClose(nullptr);
  EXPECT_EQ(c.GetBrowser(), this->mainBrowser);

  c.OnBeforeClose(this->mainBrowser);
  EXPECT_EQ(c.GetBrowser(), nullptr);
  EXPECT_EQ(c.GetBrowserWindowHandle(), 101u);  // kept after the close

  // The next browser created, whatever kind, becomes tracked.
  auto devTools = MakeFakeBrowser(303, true);
  c.OnAfterCreated(devTools);
  EXPECT_EQ(c.GetBrowser(), devTools);
  EXPECT_EQ(c.GetBrowserWindowHandle(), 303u);
  // Handle 101 was replaced by 303 when the developer tools browser was taken up, so a late second
  // close of the first browser must not clear the new one.
  c.OnBeforeClose(this->mainBrowser);  // the old handle no longer matches
  EXPECT_EQ(c.GetBrowser(), devTools);
}

TYPED_TEST(SharedClientBehaviour, CloseIsRecognisedByWindowHandleNotByObject) {
  this->client->OnAfterCreated(this->mainBrowser);
  // Another handle object for the same window.
  this->client->OnBeforeClose(MakeFakeBrowser(101, true));
  // Comparing object pointers would miss this close and leave a closed browser tracked.
  EXPECT_EQ(this->client->GetBrowser(), nullptr);
}

TYPED_TEST(SharedClientBehaviour, ContextMenuActsOnTheBrowserItWasOpenedIn) {
  auto& c = *this->client;
  c.OnAfterCreated(this->mainBrowser);

  // A menu without entries stays empty. Adding to it would make a menu appear where the engine had
  // none to show.
  FakeMenuModel empty(0);
  c.OnBeforeContextMenu(this->popup, empty);
  EXPECT_TRUE(empty.added.isEmpty());
  FakeMenuModel menu(3);
  c.OnBeforeContextMenu(this->popup, menu);
  // The entries follow a separator after the existing three, and the number before each label is
  // the command id used below: 0 reloads, 1 opens the developer tools.
  EXPECT_EQ(menu.added,
            (QStringList{QStringLiteral("-"), QStringLiteral("0:刷新"), QStringLiteral("1:开发者选项")}));

  EXPECT_FALSE(c.OnContextMenuCommand(this->popup, 0));
  EXPECT_EQ(this->popup->reloads, 1);
  EXPECT_FALSE(c.OnContextMenuCommand(this->popup, 1));
  ASSERT_EQ(this->popup->devToolsClients.size(), 1u);
  // The client passes itself on as the client of the developer tools, so their browser reports to
  // the same object. The cast brings both pointers to the same base type for the comparison.
  EXPECT_EQ(this->popup->devToolsClients[0].get(), static_cast<BrowserClient*>(this->client.get()));
  // An unknown command and a missing browser are both ignored; the counts below stay as they were.
  EXPECT_FALSE(c.OnContextMenuCommand(this->popup, 2));
  EXPECT_FALSE(c.OnContextMenuCommand(nullptr, 0));
  EXPECT_FALSE(c.OnContextMenuCommand(nullptr, 1));

  EXPECT_EQ(this->popup->reloads, 1);
  EXPECT_EQ(this->popup->devToolsClients.size(), 1u);
  // The main browser is the tracked one, so this fails if a command goes to the tracked browser
  // instead of the one whose menu was opened.
  EXPECT_TRUE(this->mainBrowser->Untouched());
}

TYPED_TEST(SharedClientBehaviour, KeysReloadAndOpenDevToolsButAreNeverConsumed) {
  // The last two fields are the reloads and the developer tools openings expected from a single
  // event.
  struct Case {
    KeyEventType type;
    int code;
    int modifiers;
    int reloads;
    size_t devTools;
  };
  // The codes are Windows virtual keys: 0x74 is F5, 0x7B is F12 and 0x41 is A. Only the raw
  // key-down acts, so one press, which also produces other events, does not reload twice. The
  // modifiers tried here make no difference.
  const std::vector<Case> cases = {
      {KeyEventType::RawKeyDown, 0x74, 0, 1, 0}, {KeyEventType::RawKeyDown, 0x74, 0x4, 1, 0},
      {KeyEventType::RawKeyDown, 0x7B, 0, 0, 1}, {KeyEventType::RawKeyDown, 0x7B, 0x8, 0, 1},
      {KeyEventType::KeyUp, 0x74, 0, 0, 0},      {KeyEventType::KeyDown, 0x7B, 0, 0, 0},
      {KeyEventType::Char, 0x74, 0, 0, 0},       {KeyEventType::RawKeyDown, 0x41, 0, 0, 0},
  };
  for (const Case& c : cases) {
    auto browser = MakeFakeBrowser(400);
    KeyEvent e;
    e.type = c.type;
    e.windows_key_code = c.code;
    e.modifiers = c.modifiers;
    EXPECT_FALSE(this->client->OnPreKeyEvent(browser, e));
    EXPECT_EQ(browser->reloads, c.reloads) << c.code;
    EXPECT_EQ(browser->devToolsClients.size(), c.devTools) << c.code;
    EXPECT_FALSE(this->client->OnPreKeyEvent(nullptr, e));
  }
  // Esc takes the page out of fullscreen (the browser knows whether it is).
  KeyEvent esc;
  // This event and the ones below leave the type at its default. That has to be a raw key-down, or
  // the held F5 at the end would not reload.
  esc.windows_key_code = 0x1B;
  this->client->OnPreKeyEvent(this->mainBrowser, esc);
  EXPECT_EQ(this->mainBrowser->fullscreenExits, 1);
  // Ctrl with = zooms in, - out, 0 back; the key still goes on to the page.
  KeyEvent zoom;
  zoom.modifiers = kModifierControl;
  for (int code : {0xBB, 0xBB, 0xBD}) {
    zoom.windows_key_code = code;
    EXPECT_FALSE(this->client->OnPreKeyEvent(this->mainBrowser, zoom));
  }
  // Two steps in and one out leave one step in, 1.1; the comparison allows for rounding. Ctrl with
  // 0 then goes straight back to 1.0.
  EXPECT_DOUBLE_EQ(this->mainBrowser->zoom, 1.1);
  zoom.windows_key_code = 0x30;
  this->client->OnPreKeyEvent(this->mainBrowser, zoom);
  EXPECT_DOUBLE_EQ(this->mainBrowser->zoom, 1.0);
  // Held F5: every repeated key-down reloads.
  KeyEvent f5;
  f5.windows_key_code = 0x74;
  for (int i = 0; i < 3; ++i) this->client->OnPreKeyEvent(this->mainBrowser, f5);
  EXPECT_EQ(this->mainBrowser->reloads, 3);
}

TYPED_TEST(SharedClientBehaviour, DownloadIsProposedInTheDownloadFolderWithTheDialog) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // Both variables point into the temporary folder, so the real user's settings and files play no
  // part. The folder is declared first and so outlives both.
  ScopedEnv homeEnv("HOME", home.path());
  ScopedEnv configEnv("XDG_CONFIG_HOME", home.path() + QStringLiteral("/.config"));
  // The last part of this address decodes to "../game setup.exe". Without a suggested name, the
  // third case expects "game setup.exe": the step up to the parent folder and the query are both
  // gone.
  const QString url = QStringLiteral("http://h.test/dl/..%2Fgame%20setup.exe?x=1");
  const QString downloads = home.path() + QStringLiteral("/Downloads");
  struct Case {
    QString suggested;
    QString path;
  };
  const std::vector<Case> cases = {
      // The server's name (Content-Disposition, as the engine read it), made harmless.
      {QStringLiteral("report-2024.pdf"), downloads + QStringLiteral("/report-2024.pdf")},
      {QStringLiteral("../遊戲補丁 v1.2.zip"), downloads + QStringLiteral("/遊戲補丁 v1.2.zip")},
      {QString(), downloads + QStringLiteral("/game setup.exe")},
  };
  // The presses start a second in the past and move on by 10 ms each, so each download has a new
  // input time and none lies in the future. The download window has to be longer than that second.
  qint64 press = SteadyClockMs() - 1000;
  for (const Case& c : cases) {
    // Each download follows a press of its own.
    this->mainBrowser->userInputMs = press += 10;
    // The download folder is made when it is missing.
    QDir(downloads).removeRecursively();
    FakeDownloadItem item(1, url);
    FakeDownloadCallback callback;
    this->client->OnBeforeDownload(this->mainBrowser, item, c.suggested, callback);
    EXPECT_EQ(callback.paths, QStringList{c.path});
    // The dialog is always asked for in these cases, so the path is a proposal that the user can
    // still change.
    EXPECT_EQ(callback.dialogs, std::vector<bool>{true});
    EXPECT_TRUE(QFileInfo(downloads).isDir());
  }
  // Where the download folder cannot be made, HOME.
  QDir(downloads).removeRecursively();
  // A plain file under the folder's name makes creating the folder fail, which forces the
  // fallback.
  QFile blocker(downloads);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  this->mainBrowser->userInputMs = press += 10;
  FakeDownloadItem item(2, url);
  FakeDownloadCallback callback;
  this->client->OnBeforeDownload(this->mainBrowser, item, QStringLiteral("a.bin"), callback);
  EXPECT_EQ(callback.paths, QStringList{home.path() + QStringLiteral("/a.bin")});
  EXPECT_TRUE(this->mainBrowser->Untouched());
}

TYPED_TEST(SharedClientBehaviour, OnePressStartsOneDownload) {
  QTemporaryDir home;
  ScopedEnv homeEnv("HOME", home.path());
  ScopedEnv configEnv("XDG_CONFIG_HOME", home.path() + QStringLiteral("/.config"));
  TraceCapture traces;
  // The input time is set once and stays the same for all twenty downloads. Their ids differ, so
  // it is the press that is used up, not the id.
  this->mainBrowser->userInputMs = SteadyClockMs();
  int offered = 0;
  for (quint32 id = 10; id < 30; ++id) {  // a page answering one click with twenty
    FakeDownloadCallback callback;
    this->client->OnBeforeDownload(this->mainBrowser,
                                   FakeDownloadItem(id, QStringLiteral("http://h.test/big")),
                                   QStringLiteral("big.iso"), callback);
    // A refused download never has its callback continued, so it adds 0 here.
    offered += static_cast<int>(callback.paths.size());
  }
  EXPECT_EQ(offered, 1);
  // Of the twenty, one is offered and the other 19 each leave a refusal trace.
  EXPECT_EQ(traces.lines.count(kDownloadRefusedTrace), 19);
}

TYPED_TEST(SharedClientBehaviour, DownloadTheUserDidNotStartGetsNoDialog) {
  QTemporaryDir home;
  ScopedEnv homeEnv("HOME", home.path());
  TraceCapture traces;
  // The cases are no input at all, given as -1, one millisecond past the window, and an hour.
  for (qint64 sinceInput : {qint64(-1), kUserDownloadWindowMs + 1, qint64(3600000)}) {
    // The time is taken before the call, and the clock only moves on from there, so the case one
    // millisecond past the window cannot slip back inside it.
    this->mainBrowser->userInputMs = sinceInput < 0 ? -1 : SteadyClockMs() - sinceInput;
    FakeDownloadItem item(3, QStringLiteral("http://h.test/garbage"), false);
    FakeDownloadCallback callback;
    this->client->OnBeforeDownload(this->mainBrowser, item, QStringLiteral("x.bin"), callback);
    EXPECT_TRUE(callback.paths.isEmpty()) << sinceInput;
  }
  // Without a browser there is no input to follow.
  FakeDownloadCallback noBrowser;
  this->client->OnBeforeDownload(nullptr, FakeDownloadItem(4, QStringLiteral("http://h.test/x")),
                                 QStringLiteral("x.bin"), noBrowser);
  EXPECT_TRUE(noBrowser.paths.isEmpty());
  // Three refusals from the loop and one for the missing browser.
  EXPECT_EQ(traces.lines.count(kDownloadRefusedTrace), 4);
  EXPECT_TRUE(this->mainBrowser->Untouched());
}

TYPED_TEST(SharedClientBehaviour, UnfinishedDownloadGoesBackOncePerDownloadFromItsOwnAddress) {
  const QString url = QStringLiteral("http://h.test/setup.exe");
  // Going back depends on the main frame showing the download's own address, so the fake is given
  // that address first.
  this->mainBrowser->mainFrameUrl = url;
  FakeDownloadItem first(7, url);
  for (int i = 0; i < 4; ++i) this->client->OnDownloadUpdated(this->mainBrowser, first);
  // Updates keep coming while a download runs. Going back on each of the four would take the user
  // further through the history than the one step that is wanted.
  EXPECT_EQ(this->mainBrowser->goBacks, 1);

  // Another download is counted on its own.
  FakeDownloadItem second(8, url);
  // The new id, 8, with the same address gets one step of its own, and its second update adds
  // none.
  this->client->OnDownloadUpdated(this->mainBrowser, second);
  this->client->OnDownloadUpdated(this->mainBrowser, second);
  EXPECT_EQ(this->mainBrowser->goBacks, 2);

  // A browser showing another page stays where it is.
  auto other = MakeFakeBrowser(500);
  other->mainFrameUrl = QStringLiteral("http://h.test/page");
  FakeDownloadItem third(9, url);
  this->client->OnDownloadUpdated(other, third);
  EXPECT_EQ(other->goBacks, 0);
  this->client->OnDownloadUpdated(nullptr, third);
  // Unfinished downloads write no trace; the success line belongs to the completed ones in the
  // next test.
  EXPECT_TRUE(this->traces.lines.isEmpty());
  EXPECT_EQ(this->mainBrowser->closes, 0);
}

TYPED_TEST(SharedClientBehaviour, CompletedDownloadClosesOnlyAnEmptyPopup) {
  // A window opened just for a download is a pop-up that never got a document. Both conditions are
  // needed, or a page the user is reading, or the main window, would close.
  struct Case {
    bool popup;
    bool hasDocument;
    int closes;
  };
  const std::vector<Case> cases = {{true, false, 1}, {true, true, 0}, {false, false, 0}, {false, true, 0}};
  for (const Case& c : cases) {
    auto browser = MakeFakeBrowser(600, c.popup, c.hasDocument);
    browser->mainFrameUrl = QStringLiteral("http://h.test/setup.exe");
    this->traces.lines.clear();
    // The browser shows the download's own address, as in the test before, but a completed
    // download does not go back. The success trace is written whether or not the browser closes.
    this->client->OnDownloadUpdated(browser, FakeDownloadItem(1, browser->mainFrameUrl, true));
    EXPECT_EQ(this->traces.lines, QStringList{QStringLiteral("下载成功")});
    EXPECT_EQ(browser->closes, c.closes) << c.popup << c.hasDocument;
    EXPECT_EQ(browser->goBacks, 0);
  }
}

TYPED_TEST(SharedClientBehaviour, ACrashedPageReloadsOnceUntilTheUserReloads) {
  // The count goes 0 after a normal end, 1 after the first crash, still 1 after the second, and 2
  // once F5 has come between. Automatic reloads are counted in crashReloads, apart from the user's
  // own in reloads.
  auto& b = this->mainBrowser;
  this->client->OnRenderProcessTerminated(b, false);  // a normal end is no crash
  EXPECT_EQ(b->crashReloads, 0);
  this->client->OnRenderProcessTerminated(b, true);
  EXPECT_EQ(b->crashReloads, 1);
  EXPECT_EQ(this->traces.lines.count(kCrashReloadTrace), 1);
  // It dies again at once: left as it is, so a crashing page cannot loop.
  this->client->OnRenderProcessTerminated(b, true);
  EXPECT_EQ(b->crashReloads, 1);
  // Each browser is counted on its own.
  this->client->OnRenderProcessTerminated(this->popup, true);
  EXPECT_EQ(this->popup->crashReloads, 1);
  // The user's reload (F5) arms the automatic one again.
  this->client->OnPreKeyEvent(b, KeyEvent{KeyEventType::RawKeyDown, kKeyF5, 0});
  EXPECT_EQ(b->reloads, 1);
  this->client->OnRenderProcessTerminated(b, true);
  EXPECT_EQ(b->crashReloads, 2);
  // A crash reported without a browser must simply be survived; there is no result to compare.
  this->client->OnRenderProcessTerminated(nullptr, true);  // nothing to reload
}

TYPED_TEST(SharedClientBehaviour, LoginMessageIsAnsweredThroughTheBrowserItCameOn) {
  QTemporaryDir config;  // holds no accounts
  // With an empty configuration folder no account can match, so the login has to fail whatever
  // accounts exist on the machine.
  ScopedEnv env("XDG_CONFIG_HOME", config.path());
  ProcessMessage login(QStringLiteral("login_msg"));
  login.SetSize(2);
  login.SetString(0, QStringLiteral("player"));
  login.SetString(1, QStringLiteral("secret"));
  this->client->OnAfterCreated(this->mainBrowser);
  // The message comes on the pop-up while the main browser is the tracked one, so a reply sent to
  // the tracked browser would show up below.
  EXPECT_TRUE(this->client->OnProcessMessageReceived(this->popup, login));
  ASSERT_EQ(this->popup->sent.size(), 1u);
  EXPECT_EQ(this->popup->sent[0].target, ProcessId::Renderer);
  EXPECT_EQ(this->popup->sent[0].message.GetName(), QStringLiteral("login_reply"));
  // Any value but 0 is a failed login here; the test does not fix which one.
  EXPECT_NE(this->popup->sent[0].message.GetInt(0), 0);
  EXPECT_TRUE(this->mainBrowser->sent.empty());

  // The reply's name is only for sending. Coming in, it is not handled, and it must not set off
  // another reply.
  EXPECT_FALSE(
      this->client->OnProcessMessageReceived(this->popup, ProcessMessage(QStringLiteral("login_reply"))));
  EXPECT_EQ(this->popup->sent.size(), 1u);
}

// ---------------------------------------------------------------------------
// The portal's navigation rule.

struct PortalCase {
  // At most one of the two flags is set in a case; with neither, the page loads in place.
  int edition;
  QString url;
  bool gameWindow;
  bool outside;
};

class PortalClientNavigation : public testing::Test {
 protected:
  // Every flag combination: the rule reads the URL only.
  void Check(const PortalCase& c) {
    // The three low bits become the three bool arguments, so 0 to 7 covers all combinations. Flags
    // 5, for example, gives true, false, true.
    for (int flags = 0; flags < 8; ++flags) {
      SCOPED_TRACE(testing::Message()
                   << "edition " << c.edition << ", flags " << flags << ": " << c.url.toStdString());
      // New recorders in each round let the checks below compare whole lists. The window is
      // declared before the client that points to it and so outlives it.
      DelegateRecorder window;
      TraceCapture traces;
      auto client = std::make_shared<EditionClient<VexaSimleClient>>(c.edition);
      client->SetDelegate(&window);
      auto browser = MakeFakeBrowser(1);
      const bool cancelled = client->OnBeforeBrowse(browser, c.url, flags & 1, flags & 2, flags & 4);
      EXPECT_EQ(cancelled, c.gameWindow || c.outside);
      EXPECT_EQ(window.gameWindowRequests, c.gameWindow ? QStringList{c.url} : QStringList{});
      EXPECT_EQ(traces.lines, c.gameWindow ? QStringList{kPlayFoundTrace} : QStringList{});
      ASSERT_EQ(window.opened.size(), c.outside ? 1u : 0u);
      if (c.outside) {
        EXPECT_EQ(window.opened[0], c.url);
      }
      EXPECT_TRUE(browser->Untouched());  // the portal stays on its page
    }
    // The same address under the pointer: a game window made ahead of time
    // for exactly the links that open one, and nothing else happens.
    DelegateRecorder window;
    TraceCapture traces;
    auto client = std::make_shared<EditionClient<VexaSimleClient>>(c.edition);
    client->SetDelegate(&window);
    auto browser = MakeFakeBrowser(1);
    client->OnStatusMessage(browser, c.url);
    // An empty status message means the pointer has left the link, and it must withdraw the
    // request, hence the false at the end of the expected list.
    client->OnStatusMessage(browser, QString());
    EXPECT_EQ(window.spareRequests, (std::vector<bool>{c.gameWindow, false})) << c.url.toStdString();
    EXPECT_TRUE(window.gameWindowRequests.isEmpty());
    EXPECT_TRUE(window.opened.empty());
    EXPECT_TRUE(traces.lines.isEmpty());
    EXPECT_TRUE(browser->Untouched());
  }
};

TEST_F(PortalClientNavigation, BothEditions) {
  // The hosts come from the build's own settings, so the table holds for whichever hosts the build
  // uses.
  const QString o = QStringLiteral("http://") + BuildHosts().orvlWebHost;
  const QString m = QStringLiteral("https://") + BuildHosts().moltWebHost;
  // Edition 1 looks for "/mini/play/" with its last slash and exact case, on any host and even
  // inside a query. Edition 0 looks for "/game/play", so "/game/playnow" matches too. Where an
  // address is a game link and also carries the outside mark, the game window wins.
  const std::vector<PortalCase> cases = {
      {1, o + QStringLiteral("/mini/play/1001"), true, false},
      {1, QStringLiteral("http://frame.test/x?next=/mini/play/3"), true, false},
      {1, o + QStringLiteral("/mini/play/1?orvltarget=_blank"), true, false},
      {1, o + QStringLiteral("/news/5?orvltarget=_blank"), false, true},
      {1, o + QStringLiteral("/mini/play"), false, false},
      {1, o + QStringLiteral("/Mini/Play/1"), false, false},
      {1, o + QStringLiteral("/mini/index/91"), false, false},
      {0, m + QStringLiteral("/game/play?sid=2"), true, false},
      {0, m + QStringLiteral("/game/playnow"), true, false},
      {0, o + QStringLiteral("/mini/play/1"), false, false},
      {0, m + QStringLiteral("/x?orvltarget=_blank"), false, true},
  };
  for (const PortalCase& c : cases) Check(c);
}

TEST_F(PortalClientNavigation, OutsideLinkThatIsNoWebAddressIsCancelledAndNotOpened) {
  DelegateRecorder window;
  TraceCapture traces;
  auto client = std::make_shared<EditionClient<VexaSimleClient>>(1);
  client->SetDelegate(&window);
  const QString url = QStringLiteral("file:///etc/passwd?orvltarget=_blank");
  // The navigation is cancelled although nothing opens, so the portal does not load the file
  // itself either. The browser may be null, since the rule needs only the address.
  EXPECT_TRUE(client->OnBeforeBrowse(nullptr, url, true, false, false));
  EXPECT_TRUE(window.opened.empty());
  EXPECT_EQ(traces.lines.size(), 1);  // the refusal
}

TEST_F(PortalClientNavigation, GameLinkWithoutAWindowIsStillCancelled) {
  TraceCapture traces;
  auto client = std::make_shared<EditionClient<VexaSimleClient>>(1);
  // No delegate is set here, so nobody can open the game window. The portal must still not load
  // the game in its own page.
  EXPECT_TRUE(
      client->OnBeforeBrowse(nullptr, QStringLiteral("http://h.test/mini/play/1"), true, true, false));
  EXPECT_EQ(traces.lines, QStringList{kPlayFoundTrace});
}

// The fake browser only records a load, so the test plays the engine's part and passes the
// recorded address back to OnBeforeBrowse. The folded pop-up thus meets the same navigation rule
// as an ordinary click.
TEST(PortalClient, NewTabToAGameLinkLoadsInPlaceThenOpensTheGameWindow) {
  DelegateRecorder window;
  TraceCapture traces;
  auto client = std::make_shared<EditionClient<VexaSimleClient>>(1);
  client->SetDelegate(&window);
  auto browser = MakeFakeBrowser(1);
  const QString link = QStringLiteral("http://") + BuildHosts().orvlWebHost + QStringLiteral("/mini/play/9");
  EXPECT_TRUE(client->OnBeforePopup(browser, link, WindowDisposition::NewForegroundTab));
  ASSERT_EQ(browser->mainFrameLoads, QStringList{link});
  // The engine then asks about the load it was given.
  EXPECT_TRUE(client->OnBeforeBrowse(browser, browser->mainFrameLoads[0], true, false, false));
  EXPECT_EQ(window.gameWindowRequests, QStringList{link});
  EXPECT_EQ(traces.lines, (QStringList{kPopupFoldedTrace, kPlayFoundTrace}));
}

TEST(PortalClient, LoadInFocusedFrameUsesTheTrackedBrowserOnly) {
  auto client = std::make_shared<VexaSimleClient>();
  const QString mini = ProfileFor(1).MiniPage;
  // The call has to be harmless before any browser exists; reaching the next line is the check.
  client->LoadInFocusedFrame(mini);  // nothing tracked yet: nothing happens

  auto mainBrowser = MakeFakeBrowser(1);
  auto popup = MakeFakeBrowser(2, true);
  client->OnAfterCreated(mainBrowser);
  client->OnAfterCreated(popup);
  client->LoadInFocusedFrame(mini);
  EXPECT_EQ(mainBrowser->focusedFrameLoads, QStringList{mini});  // as given, no scheme added
  EXPECT_TRUE(mainBrowser->mainFrameLoads.isEmpty());
  EXPECT_TRUE(popup->Untouched());

  client->OnBeforeClose(mainBrowser);
  client->LoadInFocusedFrame(mini);
  // The count stays at 1 because closing the browser cleared the tracked one.
  EXPECT_EQ(mainBrowser->focusedFrameLoads.size(), 1);
}

// ---------------------------------------------------------------------------
// The game window's navigation rule.

// The rule's own table is NavigationRules' GameNavigation.DecisionTable; here
// the client follows it for each kind of outcome, whatever the engine's flags.
TEST(GameClientNavigation, FollowsTheGameNavigationRule) {
  struct Case {
    int edition;
    QString url;
    bool hasPlay;
    bool outside;
  };
  const QString o = QStringLiteral("http://") + BuildHosts().orvlWebHost;
  const QString m = QStringLiteral("https://") + BuildHosts().moltWebHost;
  const QString g = QStringLiteral("http://") + BuildHosts().gameServerHost;
  std::vector<Case> cases;
  // Each outcome has an address here: game links, pages of the publisher, the game server and a
  // foreign host. Only edition and address are listed, and the expected result is worked out
  // below.
  for (const auto& [edition, url] : std::vector<std::pair<int, QString>>{
           {1, o + QStringLiteral("/mini/play/1001?v=2")},
           {1, o + QStringLiteral("/payment/esafe_webatm?game_id=91")},
           {1, g + QStringLiteral("/play/frame")},
           {1, QStringLiteral("http://other.test/page")},
           {0, m + QStringLiteral("/service/")},
           {0, m + QStringLiteral("/game/play?id=1&v=2")},
       }) {
    // The expected values come from the rule itself, so a mistake in the rule does not show here.
    // What this test catches is a client that does not act on the rule's answer.
    const GameNavigation n = DecideGameNavigation(edition, url);
    cases.push_back({edition, url, n.hasPlay, n.goOutside});
  }
  for (const Case& c : cases) {
    for (int flags = 0; flags < 8; ++flags) {
      SCOPED_TRACE(testing::Message()
                   << "edition " << c.edition << ", flags " << flags << ": " << c.url.toStdString());
      DelegateRecorder window;
      TraceCapture traces;
      auto client = std::make_shared<EditionClient<VexaGameSimleClient>>(c.edition);
      client->SetDelegate(&window);
      auto browser = MakeFakeBrowser(1);
      // Only goOutside cancels a navigation. hasPlay just chooses the trace, so a game link goes
      // on loading in this window, unlike in the portal.
      EXPECT_EQ(client->OnBeforeBrowse(browser, c.url, flags & 1, flags & 2, flags & 4), c.outside);
      // Exactly one of the two traces is written for each navigation, also when it goes outside.
      EXPECT_EQ(traces.lines, QStringList{c.hasPlay ? kPlayFoundTrace : kPlayNotFoundTrace});
      ASSERT_EQ(window.opened.size(), c.outside ? 1u : 0u);
      if (c.outside) {
        EXPECT_EQ(window.opened[0], c.url);
      }
      EXPECT_TRUE(window.gameWindowRequests.isEmpty());
      EXPECT_TRUE(browser->Untouched());
    }
  }
}

TEST(ClientPageFeatures, TheGameWindowsOwnPageGetsTheScreenAndThePointer) {
  struct Case {
    const char* name;
    // The common base pointer lets one table hold both kinds of client.
    std::shared_ptr<BrowserClientBase> client;
    bool popup;
    bool granted;
  };
  const Case cases[] = {
      {"game page", std::make_shared<VexaGameSimleClient>(), false, true},
      {"game pop-up", std::make_shared<VexaGameSimleClient>(), true, false},
      {"portal page", std::make_shared<VexaSimleClient>(), false, false},
      {"portal pop-up", std::make_shared<VexaSimleClient>(), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No client here was told of a created browser, so the answer comes from the client's class
    // and the browser's pop-up flag, not from tracking.
    auto browser = MakeFakeBrowser(500, c.popup);
    EXPECT_EQ(c.client->OnPageFeatureRequest(browser, PageFeature::Fullscreen), c.granted);
    EXPECT_EQ(c.client->OnPageFeatureRequest(browser, PageFeature::PointerLock), c.granted);
    EXPECT_FALSE(c.client->OnPageFeatureRequest(nullptr, PageFeature::Fullscreen));
    EXPECT_TRUE(browser->Untouched());
  }
}

TEST(GameClient, OnlyItsOwnPageMovesTheWindowToFullscreen) {
  VexaGameSimleClient client;
  DelegateRecorder window;
  client.SetDelegate(&window);
  // Of the four calls, the pop-up's and the one without a browser are dropped, which leaves true
  // and then false. Letting them through would make the window follow a page that is not its own.
  client.OnFullscreenModeChange(MakeFakeBrowser(1), true);
  client.OnFullscreenModeChange(MakeFakeBrowser(2, true), true);
  client.OnFullscreenModeChange(nullptr, true);
  client.OnFullscreenModeChange(MakeFakeBrowser(1), false);
  EXPECT_EQ(window.fullscreen, (QList<bool>{true, false}));
}

TEST(GameClient, NewTabToAPublisherPageEndsOutside) {
  DelegateRecorder window;
  TraceCapture traces;
  auto client = std::make_shared<EditionClient<VexaGameSimleClient>>(1);
  client->SetDelegate(&window);
  auto browser = MakeFakeBrowser(1);
  const QString page =
      QStringLiteral("http://") + BuildHosts().orvlWebHost + QStringLiteral("/service/online");
  EXPECT_TRUE(client->OnBeforePopup(browser, page, WindowDisposition::NewBackgroundTab));
  ASSERT_EQ(browser->mainFrameLoads, QStringList{page});
  // As in the portal's test, the engine's question about the folded load is asked by hand. It is
  // cancelled, so the game page stays and the publisher page opens outside once.
  EXPECT_TRUE(client->OnBeforeBrowse(browser, page, true, true, false));
  ASSERT_EQ(window.opened.size(), 1u);
  EXPECT_EQ(window.opened[0], page);
  // The not-found trace follows the fold because the game client traces this navigation even
  // though it leaves the window.
  EXPECT_EQ(traces.lines, (QStringList{kPopupFoldedTrace, kPlayNotFoundTrace}));
}

}  // namespace
