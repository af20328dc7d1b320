/*
 * Puts a script into the pages of a profile and answers the calls it sends back. The constructor
 * makes a token from a fresh UUID and builds it into the script; IsBridgeCall compares a prompt's
 * message with that token, and HandleBridgeCall takes the payload, checking the document's origin
 * before it parses anything.
 */
#include "engine/qt/QtBridge.h"

#include <QUuid>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "engine/BridgeProtocol.h"
#include "platform/Trace.h"
#include "platform/TraceText.h"

QtBridge::QtBridge(QWebEngineProfile* profile, std::shared_ptr<RenderProcessHandler> handler)
    : m_token(QStringLiteral("vexa-bridge:") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_handler(std::move(handler)) {
  QWebEngineScript script;
  script.setName(QStringLiteral("vexa-bridge"));
  script.setWorldId(QWebEngineScript::MainWorld);
  // At creation the script runs ahead of the document's own scripts, so what it defines is there
  // when they start.
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setRunsOnSubFrames(true);
  script.setSourceCode(BridgeScriptSource(m_token, m_handler->ExtensionSource(), m_handler->BridgeHosts()));
  profile->scripts()->insert(script);
}

bool QtBridge::HandleBridgeCall(const BrowserPtr& browser, const QUrl& origin, const QString& payload,
                                QString* result) const {
  const std::shared_ptr<RenderProcessHandler>& handler = m_handler;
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
      // A call the handler does not take still returns true here: `handled` travels inside the
      // encoded result.
      const bool handled = handler->ExecuteNative(browser, call.name, call.args, retval);
      *result = EncodeBridgeResult(handled, retval);
      return true;
    }
    case BridgeCall::Op::Invalid:
      break;
  }
  return false;
}
