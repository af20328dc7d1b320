#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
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
  // The hosts whose documents get the native functions.
  virtual QStringList BridgeHosts() const = 0;
  // Whether a call from a frame of `origin` (as the engine reports it, never
  // what the page says) is served.
  virtual bool ServesBridgeOrigin(const QUrl& origin) const = 0;
};

class RuntimeApp {
 public:
  virtual ~RuntimeApp() = default;
  virtual void OnBeforeCommandLineProcessing(const QString& processType, CommandLine& commandLine) = 0;
  virtual std::shared_ptr<RenderProcessHandler> GetRenderProcessHandler() = 0;
};

// How long a new browser waits for its first page before it shows anyway.
inline constexpr int kBrowserRevealMaxWaitMs = 300;
