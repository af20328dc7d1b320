/*
 * Answers a page's login request: the credentials are checked against the default accounts file
 * and the result goes back as one integer.
 */
#include "browser/LoginCheck.h"

#include "browser/CredentialStore.h"
#include "engine/ProcessMessage.h"
#include "platform/Trace.h"
#include "platform/TraceText.h"

int CheckLogin(const QString& user, const QString& password) {
  return CredentialStore::Check(CredentialStore::DefaultPath(), user, password) ? 0 : 1;
}

bool HandleLoginMessage(const BrowserPtr& browser, const ProcessMessage& message) {
  if (!MessageNameIs(message, "login_msg")) return false;
  const QString user = message.GetString(0);
  const QString password = message.GetString(1);
  // The user name is traced; the password is left out.
  Trace(BoundedTraceText(QStringLiteral("BrowserProcess, user - "), user, QStringLiteral("\r\n")));
  ProcessMessage reply(QStringLiteral("login_reply"));
  reply.SetSize(1);
  reply.SetInt(0, CheckLogin(user, password));
  // Without a browser no reply is sent, yet the message still counts as handled.
  if (browser) browser->SendProcessMessage(ProcessId::Renderer, reply);
  return true;
}
