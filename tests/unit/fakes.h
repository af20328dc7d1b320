/*
 * Replaces the interfaces the windows and clients depend on with objects that note each request in
 * public fields and answer from other public fields. A test sets the answers, runs the code, then
 * reads the records. FakeEngine ties them together: it makes a FakeBrowser, announces it to the
 * client it was given and keeps both. Callbacks run at once, inside the call that asked for them,
 * so no event loop is needed. TraceCapture and ScopedEnv change state of the whole process and put
 * it in order again in their destructors.
 */
#pragma once

// Recording stand-ins for the engine, the desktop and the windows, shared by the unit tests.

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "browser/ClientDelegates.h"
#include "engine/Browser.h"
#include "engine/BrowserClient.h"
#include "engine/Engine.h"
#include "engine/ProcessMessage.h"
#include "platform/Desktop.h"
#include "platform/SteadyClock.h"
#include "platform/Trace.h"
#include "qt_print.h"

// Commands are only counted or listed and have no effect: LoadUrlInMainFrame, for one, leaves
// mainFrameUrl as it was. A test that needs a new address sets the field itself. Zoom is the
// exception, since SetZoomFactor changes what ZoomFactor returns.
class FakeBrowser : public Browser {
 public:
  struct Sent {
    ProcessId target;
    ProcessMessage message;
  };

  explicit FakeBrowser(WindowHandle handle, bool popup = false, bool hasDocument = true)
      : handle(handle), popup(popup), hasDocument(hasDocument) {}

  WindowHandle GetWindowHandle() const override { return handle; }
  bool IsPopup() const override { return popup; }
  bool HasDocument() const override { return hasDocument; }
  QString GetMainFrameUrl() const override { return mainFrameUrl; }

  void Reload() override { ++reloads; }
  void ReloadAfterCrash() override { ++crashReloads; }
  void GoBack() override { ++goBacks; }
  void LoadUrlInMainFrame(const QString& url) override { mainFrameLoads << url; }
  void LoadUrlInFocusedFrame(const QString& url) override { focusedFrameLoads << url; }
  void ExecuteJavaScriptInMainFrame(const QString& code) override { scripts << code; }
  void CloseBrowser() override { ++closes; }
  void ShowDevTools(const std::shared_ptr<BrowserClient>& client) override {
    // Holding the pointer keeps the client alive as long as this browser. The client is not told
    // of any new browser.
    devToolsClients.push_back(client);
  }
  void SendProcessMessage(ProcessId target, const ProcessMessage& message) override {
    sent.push_back({target, message});
  }
  qint64 LastUserInputMs() const override { return userInputMs; }
  // The address is ignored; one flag answers for every navigation.
  bool FollowsLinkActivation(const QString&) const override { return clickedLink; }
  void HoldPopups(qint64 ms) override { popupHolds << ms; }
  void ExitFullscreen() override { ++fullscreenExits; }
  double ZoomFactor() const override { return zoom; }
  void SetZoomFactor(double factor) override { zoom = factor; }

  // Nothing but queries answered and nothing asked of the browser.
  bool Untouched() const {
    // Compares the counters and lists with their starting state. Popup holds and zoom are not part
    // of it, so a test about those reads popupHolds or zoom.
    return reloads == 0 && crashReloads == 0 && goBacks == 0 && closes == 0 && fullscreenExits == 0 &&
           mainFrameLoads.isEmpty() && focusedFrameLoads.isEmpty() && scripts.isEmpty() &&
           devToolsClients.empty() && sent.empty();
  }

  WindowHandle handle;
  bool popup;
  bool hasDocument;
  QString mainFrameUrl;
  double zoom = 1.0;
  // A fake starts as a browser the user has just clicked in.
  qint64 userInputMs = SteadyClockMs();
  bool clickedLink = true;  // a navigation follows a click on a link, not a script's doing

  int reloads = 0;
  int crashReloads = 0;
  int goBacks = 0;
  int closes = 0;
  int fullscreenExits = 0;
  QStringList mainFrameLoads;
  QStringList focusedFrameLoads;
  QStringList scripts;
  std::vector<std::shared_ptr<BrowserClient>> devToolsClients;
  std::vector<Sent> sent;
  QList<qint64> popupHolds;
};

inline std::shared_ptr<FakeBrowser> MakeFakeBrowser(WindowHandle handle, bool popup = false,
                                                    bool hasDocument = true) {
  return std::make_shared<FakeBrowser>(handle, popup, hasDocument);
}

// The count starts with the entries the engine is said to have put in already, while the list
// holds only what was added later. Separators and items share that list, so one comparison checks
// content and order: a separator is a dash, and an item is its id, a colon and its label.
class FakeMenuModel : public MenuModel {
 public:
  explicit FakeMenuModel(int engineEntries) : count(engineEntries) {}
  int GetCount() const override { return count; }
  void AddSeparator() override {
    ++count;
    added << QStringLiteral("-");
  }
  void AddItem(int commandId, const QString& label) override {
    ++count;
    added << QString::number(commandId) + QLatin1Char(':') + label;
  }

  int count;
  QStringList added;
};

class FakeDownloadItem : public DownloadItem {
 public:
  FakeDownloadItem(quint32 id, QString url, bool complete = false)
      : id(id), url(std::move(url)), complete(complete) {}
  quint32 GetId() const override { return id; }
  bool IsComplete() const override { return complete; }
  QString GetURL() const override { return url; }

  // The fields can be changed after construction, so one item can go from running to complete
  // within a test.
  quint32 id;
  QString url;
  bool complete;
};

class FakeDownloadCallback : public DownloadCallback {
 public:
  // Both lists grow together: the entries at one index belong to the same call.
  void Continue(const QString& path, bool showDialog) override {
    paths << path;
    dialogs.push_back(showDialog);
  }
  QStringList paths;
  std::vector<bool> dialogs;
};

// Collects every trace while alive; standard error again afterwards.
class TraceCapture {
 public:
  TraceCapture() {
    // The sink holds a pointer to this object, which is why copying is ruled out and the
    // destructor has to remove it. The destructor sets an empty sink, not the one that was there
    // before, so captures should not be nested.
    SetTraceSink([this](const QString& text) { lines << text; });
  }
  ~TraceCapture() { SetTraceSink({}); }
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  bool AnyContains(const QString& text) const {
    for (const QString& line : lines) {
      if (line.contains(text)) return true;
    }
    return false;
  }

  QStringList lines;
};

// A desktop that records every request; boxes answer `boxAnswer` at once,
// prompts `promptAnswer` (none: cancelled), the save dialog `savePath`.
class FakeDesktop : public Desktop {
 public:
  void OpenExternal(const QString& url) override { opened.push_back(url); }
  MessageBoxAnswer ShowBox(const MessageBoxRequest& request) override {
    // Recorded before onBox runs, so the callback already finds this box in the list. The answer
    // is read afterwards, so the callback can still change it.
    boxes.push_back(request);
    if (onBox) onBox(request);
    return boxAnswer;
  }
  void ShowBoxLater(const MessageBoxRequest& request, MessageBoxDone done) override {
    const MessageBoxAnswer answer = ShowBox(request);
    // The answer arrives before ShowBoxLater returns. Code under test must have its state ready
    // before it makes the call.
    if (done) done(answer);
  }
  bool AskText(const TextRequest& request, QString& text) override {
    prompts.push_back(request);
    if (onPrompt) onPrompt(request);
    // Checked after onPrompt, which can therefore still set the answer or take it away. On a
    // cancel the caller's text stays unchanged.
    if (!promptAnswer) return false;
    text = *promptAnswer;
    return true;
  }
  void AskSavePath(const SaveDialogRequest& request, SaveDialogDone done) override {
    saveDialogs.push_back(request);
    if (done) done(savePath);
  }
  // Recorded; no window to update.
  std::unique_ptr<DownloadProgress> ShowDownloadProgress(const DownloadProgressRequest& request) override {
    progress.push_back(request);
    // Callers get no progress object, so code under test has to cope with null.
    return nullptr;
  }
  QRect WorkArea() const override { return workArea; }

  std::vector<QString> opened;
  std::vector<MessageBoxRequest> boxes;
  MessageBoxAnswer boxAnswer = MessageBoxAnswer::Ok;
  std::vector<TextRequest> prompts;
  std::optional<QString> promptAnswer;
  std::function<void(const TextRequest&)> onPrompt;  // while the prompt is open
  std::vector<DownloadProgressRequest> progress;
  // Runs while a box is open, before it answers.
  std::function<void(const MessageBoxRequest&)> onBox;
  std::vector<SaveDialogRequest> saveDialogs;
  QString savePath;
  // Left, top, width and height. In QRect's terms right() is 1365 and bottom() 737, one less than
  // the sizes.
  QRect workArea{0, 0, 1366, 738};
};

// Records what a browser client reports to its window.
class DelegateRecorder : public PortalClientDelegate, public GameClientDelegate {
 public:
  void OnOpenOutside(const QString& url) override { opened.push_back(url); }
  void OnGameLinkFollowed(const QString& url) override { gameWindowRequests << url; }
  // Keeps the flag of each call, so the start and the end of a hover both appear, in order.
  void OnGameLinkHovered(bool onGameLink) override { spareRequests.push_back(onGameLink); }
  void OnPageFullscreen(bool on) override { fullscreen << on; }

  std::vector<QString> opened;
  QStringList gameWindowRequests;
  std::vector<bool> spareRequests;
  QList<bool> fullscreen;
};

// An engine that makes fake browsers and records what the windows ask of it.
class FakeEngine : public Engine {
 public:
  // One record per browser made. It shares ownership of the client and the browser, so both live
  // at least as long as the engine; the parent is only a plain pointer.
  struct Made {
    QWidget* parent;
    QRect rect;
    std::shared_ptr<BrowserClient> client;
    QString url;  // empty for a spare
    std::shared_ptr<FakeBrowser> browser;
  };

  bool Start(const RuntimeSettings& settings) override {
    starts.push_back(settings);
    // The call is recorded first, so the size is 1 only on the first start. Each later start
    // returns false but is still listed.
    return starts.size() == 1;
  }
  BrowserPtr CreateBrowser(QWidget* parent, const QRect& rect, std::shared_ptr<BrowserClient> client,
                           const QString& url) override {
    return Make(parent, rect, std::move(client), url, made);
  }
  BrowserPtr PrepareSpareBrowser(QWidget* parent, const QRect& rect,
                                 std::shared_ptr<BrowserClient> client) override {
    return Make(parent, rect, std::move(client), QString(), spares);
  }
  void SetBrowserRect(const BrowserPtr& browser, const QRect& rect) override {
    // The new rectangle is only listed here; the record in made or spares keeps the one given at
    // creation.
    rects.push_back({browser.get(), rect});
  }
  void DeleteAllCookies() override { ++cookieDeletions; }
  bool IsSingleProcessRun() const override { return singleProcess; }

  std::vector<RuntimeSettings> starts;
  std::vector<Made> made;
  std::vector<Made> spares;
  std::vector<std::pair<Browser*, QRect>> rects;
  int cookieDeletions = 0;
  bool singleProcess = false;

 private:
  // The address is set before the client hears of the browser, so OnAfterCreated can already read
  // it. The record is added after that call, so code running inside it does not find the browser
  // in the list yet. The client must not be null.
  BrowserPtr Make(QWidget* parent, const QRect& rect, std::shared_ptr<BrowserClient> client,
                  const QString& url, std::vector<Made>& into) {
    auto browser = MakeFakeBrowser(m_next++);
    browser->mainFrameUrl = url;
    client->OnAfterCreated(browser);
    into.push_back({parent, rect, client, url, browser});
    return browser;
  }
  // Made and spare browsers draw from the same counter, so handles are unique within one engine,
  // and 0 is not given out.
  WindowHandle m_next = 1;
};

// Sets an environment variable for one test and restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QString& value)
      : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
    qputenv(name, value.toLocal8Bit());
  }
  // Passing nullptr selects this overload, which removes the variable instead of setting it to an
  // empty value.
  ScopedEnv(const char* name, std::nullptr_t)
      : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
    qunsetenv(name);
  }
  ~ScopedEnv() {
    // qgetenv gives an empty result both for an unset variable and for one set to nothing, so the
    // flag is needed to restore the right one of the two.
    if (m_wasSet)
      qputenv(m_name, m_old);
    else
      qunsetenv(m_name);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* m_name;
  bool m_wasSet;
  QByteArray m_old;
};
