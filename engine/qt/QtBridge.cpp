#include "engine/qt/QtBridge.h"

#include <QUuid>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "engine/BridgeProtocol.h"
#include "engine/qt/QtRuntime.h"
#include "platform/Trace.h"
#include "platform/TraceText.h"

namespace {
QString& Token() {
  static QString token;
  return token;
}
}  // namespace

void InstallBridge(QWebEngineProfile* profile, const std::shared_ptr<RenderProcessHandler>& handler) {
  if (!profile || !handler) return;
  Token() = QStringLiteral("vexa-bridge:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  QWebEngineScript script;
  script.setName(QStringLiteral("vexa-bridge"));
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setRunsOnSubFrames(true);
  script.setSourceCode(BridgeScriptSource(Token(), handler->ExtensionSource(), handler->BridgeHosts()));
  profile->scripts()->insert(script);
}

bool IsBridgeCall(const QString& promptMessage) { return !Token().isEmpty() && promptMessage == Token(); }

bool HandleBridgeCall(const BrowserPtr& browser, const QUrl& origin, const QString& payload,
                      QString* result) {
  std::shared_ptr<RenderProcessHandler> handler = RenderHandler();
  if (!handler) return false;
  if (!handler->ServesBridgeOrigin(origin)) {
    Trace(BoundedTraceText(QStringLiteral("VexaClient: bridge call refused for a document of "),
                           origin.host(QUrl::FullyEncoded), QStringLiteral("\n")));
    return false;
  }
  const BridgeCall call = ParseBridgeCall(payload);
  switch (call.op) {
    case BridgeCall::Op::Context:
      handler->OnContextCreated(browser);
      *result = QString();
      return true;
    case BridgeCall::Op::Call: {
      QVariant retval;
      const bool handled = handler->ExecuteNative(browser, call.name, call.args, retval);
      *result = EncodeBridgeResult(handled, retval);
      return true;
    }
    case BridgeCall::Op::Invalid:
      break;
  }
  return false;
}
