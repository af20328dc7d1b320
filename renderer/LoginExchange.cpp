#include "renderer/LoginExchange.h"

#include "engine/ProcessMessage.h"
#include "platform/Trace.h"

void SendLoginMessage(const BrowserPtr& browser, const QString& user, const QString& password) {
  ProcessMessage message(QStringLiteral("login_msg"));
  message.SetSize(2);
  message.SetString(0, user);
  message.SetString(1, password);
  if (browser) browser->SendProcessMessage(ProcessId::Browser, message);
}

bool HandleLoginReply(const BrowserPtr& browser, const ProcessMessage& message) {
  if (!MessageNameIs(message, "login_reply")) return false;
  // A reply without its status is no acceptance.
  const bool accepted = message.IsInt(0) && message.GetInt(0) == 0;
  Trace(accepted ? kLoginOkTrace : kLoginFailedTrace);
  // Without a page there is no frame to alert in; the trace stands alone.
  if (browser) browser->ExecuteJavaScriptInMainFrame(kLoginReplyAlert);
  return true;
}
