#include "renderer/LoginExchange.h"

#include "engine/ProcessMessage.h"
#include "platform/Trace.h"
#include "renderer/CredentialStore.h"
#include "renderer/TraceText.h"

void SendLoginMessage(const BrowserPtr& browser, const QString& user, const QString& password) {
  ProcessMessage message(QStringLiteral("login_msg"));
  message.SetSize(2);
  message.SetString(0, user);
  message.SetString(1, password);
  if (browser) browser->SendProcessMessage(ProcessId::Browser, message);
}

int CheckLogin(const QString& user, const QString& password) {
  return CredentialStore::Check(CredentialStore::DefaultPath(), user, password) ? 0 : 1;
}

bool HandleLoginMessage(const BrowserPtr& browser, const ProcessMessage& message) {
  if (!MessageNameIs(message, "login_msg")) return false;
  const QString user = message.GetString(0);
  const QString password = message.GetString(1);
  Trace(BoundedTraceText(QStringLiteral("BrowserProcess, user - "), user, QStringLiteral("\r\n")));
  ProcessMessage reply(QStringLiteral("login_reply"));
  reply.SetSize(1);
  reply.SetInt(0, CheckLogin(user, password));
  if (browser) browser->SendProcessMessage(ProcessId::Renderer, reply);
  return true;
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
