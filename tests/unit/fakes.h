#pragma once

// Recording stand-ins for the engine seam and the platform hooks, shared by the unit tests.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "engine/Browser.h"
#include "engine/BrowserClient.h"
#include "engine/ProcessMessage.h"
#include "platform/Platform.h"
#include "platform/SteadyClock.h"
#include "platform/Trace.h"
#include "qt_print.h"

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
  void GoBack() override { ++goBacks; }
  void LoadUrlInMainFrame(const QString& url) override { mainFrameLoads << url; }
  void LoadUrlInFocusedFrame(const QString& url) override { focusedFrameLoads << url; }
  void ExecuteJavaScriptInMainFrame(const QString& code) override { scripts << code; }
  void CloseBrowser() override { ++closes; }
  void ShowDevTools(const std::shared_ptr<BrowserClient>& client) override {
    devToolsClients.push_back(client);
  }
  void SendProcessMessage(ProcessId target, const ProcessMessage& message) override {
    sent.push_back({target, message});
  }
  qint64 LastUserInputMs() const override { return userInputMs; }
  void HoldPopups(qint64 ms) override { popupHolds << ms; }
  void ExitFullscreen() override { ++fullscreenExits; }

  // Nothing but queries answered and nothing asked of the browser.
  bool Untouched() const {
    return reloads == 0 && goBacks == 0 && closes == 0 && fullscreenExits == 0 && mainFrameLoads.isEmpty() &&
           focusedFrameLoads.isEmpty() && scripts.isEmpty() && devToolsClients.empty() && sent.empty();
  }

  WindowHandle handle;
  bool popup;
  bool hasDocument;
  QString mainFrameUrl;
  // A fake starts as a browser the user has just clicked in.
  qint64 userInputMs = SteadyClockMs();

  int reloads = 0;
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

  quint32 id;
  QString url;
  bool complete;
};

class FakeDownloadCallback : public DownloadCallback {
 public:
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

// Records the platform calls and puts the previous hooks back afterwards.
class PlatformRecorder {
 public:
  struct Opened {
    QString url;
    OpenVerb verb;
  };

  PlatformRecorder() : m_saved(Platform()) {
    Platform().openExternal = [this](const QString& url, OpenVerb verb) { opened.push_back({url, verb}); };
    Platform().messageBox = [this](const MessageBoxRequest& request) {
      boxes.push_back(request);
      return boxAnswer;
    };
    Platform().requestOpenGameWindow = [this](const QString& url) { gameWindowRequests << url; };
    Platform().requestSpareGameWindow = [this](bool onGameLink) { spareRequests.push_back(onGameLink); };
  }
  ~PlatformRecorder() { Platform() = m_saved; }
  PlatformRecorder(const PlatformRecorder&) = delete;
  PlatformRecorder& operator=(const PlatformRecorder&) = delete;

  std::vector<Opened> opened;
  std::vector<MessageBoxRequest> boxes;
  MessageBoxAnswer boxAnswer = MessageBoxAnswer::Ok;
  QStringList gameWindowRequests;
  std::vector<bool> spareRequests;

 private:
  PlatformHooks m_saved;
};

// Sets an environment variable for one test and restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QString& value)
      : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
    qputenv(name, value.toLocal8Bit());
  }
  ScopedEnv(const char* name, std::nullptr_t)
      : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
    qunsetenv(name);
  }
  ~ScopedEnv() {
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
