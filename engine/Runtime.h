#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QVariant>
#include <memory>

#include "engine/Browser.h"

class BrowserClient;
class CommandLine;
class ProcessMessage;

// Start-up settings of the engine.
struct RuntimeSettings {
  int multi_threaded_message_loop = 0;
  int remote_debugging_port = 0;  // 0: no endpoint
  QString cache_path;             // empty: nothing kept on disk
};

// A script value as the page side hands it over.
struct ScriptValue {
  enum class Type { Undefined, Null, Bool, Int, Double, String, Object };
  Type type = Type::Undefined;
  QString string;  // set for String
  double number = 0;
  bool boolean = false;
};

// The page-side callbacks; the engine makes them only in a single-process run.
class RenderProcessHandler {
 public:
  virtual ~RenderProcessHandler() = default;
  virtual void OnWebKitInitialized() = 0;
  virtual void OnContextCreated(const BrowserPtr& browser) = 0;
  virtual bool OnProcessMessageReceived(const BrowserPtr& browser, const ProcessMessage& message) = 0;
  // A call of a native function from a page: true when handled; `retval` is
  // the answer (an int or a string).
  virtual bool ExecuteNative(const BrowserPtr& browser, const QString& name,
                             const QList<ScriptValue>& arguments, QVariant& retval) = 0;
  // The source of the "app" extension, run in every script context.
  virtual QString ExtensionSource() const = 0;
};

class RuntimeApp {
 public:
  virtual ~RuntimeApp() = default;
  virtual void OnBeforeCommandLineProcessing(const QString& processType, CommandLine& commandLine) = 0;
  virtual std::shared_ptr<RenderProcessHandler> GetRenderProcessHandler() = 0;
};

// Starts the engine once per process; later calls change nothing. Returns
// whether this call started it.
bool InitializeRuntime(const RuntimeSettings& settings, const std::shared_ptr<RuntimeApp>& app);

// A browser as a child of `parentWindow` at `rect` on `url`. It appears
// once its first page has loaded, or after kBrowserRevealMaxWaitMs: the page
// loads without the toolkit painting its unfinished frames, and no empty
// white box is shown meanwhile.
inline constexpr int kBrowserRevealMaxWaitMs = 300;
BrowserPtr CreateBrowserChild(QObject* parentWindow, const QRect& rect,
                              const std::shared_ptr<BrowserClient>& client, const QString& url);

// A browser made ahead of use, on a blank page with its renderer started:
// no navigation rule sees that page, and it is not a live browser until the
// program's first LoadUrlInMainFrame on it.
BrowserPtr CreateSpareBrowserChild(QObject* parentWindow, const QRect& rect,
                                   const std::shared_ptr<BrowserClient>& client);

// Moves a browser made by the two calls above within its parent window.
void SetBrowserChildRect(const BrowserPtr& browser, const QRect& rect);

// Pages run in the program's own process: there are no renderer processes.
bool IsSingleProcessRun();

// Deletes every cookie of the one global store; completes in the background.
void DeleteAllCookies();
