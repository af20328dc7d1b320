#pragma once

#include <QHash>
#include <memory>

#include "engine/Runtime.h"
#include "renderer/BridgeGate.h"

class Desktop;

inline const QString kWebKitInitializedTrace =
    QStringLiteral("ClientAppRenderer::OnWebKitInitialized, create js extensions\r\n");
inline const QString kLoginLockedTrace =
    QStringLiteral("VexaClient: login refused, too many failed attempts from this page\n");
inline const QString kContextCreatedTrace =
    QStringLiteral("ClientAppRenderer::OnContextCreated, create window binding\r\n");

// The extension "v8/app": app.GetId() over the native GetId.
inline const QString kAppExtensionName = QStringLiteral("v8/app");
inline const QString kAppExtensionSource = QStringLiteral(
    "var app;if (!app)    app = {};(function() {    app.GetId = function() {        native "
    "function GetId();        return GetId();    };})();");

// The engine's application object: the program's engine switches and the
// page-side half of the login feature.
class VexaCefRender : public RuntimeApp,
                      public RenderProcessHandler,
                      public std::enable_shared_from_this<VexaCefRender> {
 public:
  // Looks for a GPU render node on this machine. The login box shows on
  // `desktop`; without one a login goes ahead without it.
  explicit VexaCefRender(Desktop* desktop = nullptr);
  // `gpuRenderNode` false: GL is Mesa's software driver, which the engine's
  // GPU list refuses for WebGL (games need it all the same) and which is
  // slower than software at compositing pages.
  explicit VexaCefRender(bool gpuRenderNode) : m_gpuRenderNode(gpuRenderNode) {}

  void OnBeforeCommandLineProcessing(const QString& processType, CommandLine& commandLine) override;
  std::shared_ptr<RenderProcessHandler> GetRenderProcessHandler() override;

  void OnWebKitInitialized() override;
  void OnContextCreated(const BrowserPtr& browser) override;
  bool OnProcessMessageReceived(const BrowserPtr& browser, const ProcessMessage& message) override;
  bool ExecuteNative(const BrowserPtr& browser, const QString& name, const QList<ScriptValue>& arguments,
                     QVariant& retval) override;
  QString ExtensionSource() const override { return kAppExtensionSource; }
  // The edition's web host and the game-server host.
  QStringList BridgeHosts() const override;
  bool ServesBridgeOrigin(const QUrl& origin) const override;

  // A login from this page may go ahead now; it is counted when it does.
  bool BeginLogin(const BrowserPtr& browser);
  Desktop* GetDesktop() const { return m_desktop; }

 private:
  // The page side runs on the window thread (a single-process run): no lock.
  QHash<WindowHandle, LoginAttempts> m_logins;
  bool m_gpuRenderNode;
  Desktop* m_desktop = nullptr;
};

// A GPU render node (/dev/dri/renderD*) exists on this machine.
bool MachineHasGpuRenderNode();
