#include "renderer/VexaCefV8Handler.h"

#include "platform/Desktop.h"
#include "platform/Trace.h"
#include "platform/TraceText.h"
#include "renderer/LoginExchange.h"
#include "renderer/VexaCefRender.h"

QString StringValueOf(const ScriptValue& value) {
  return value.type == ScriptValue::Type::String ? value.string : QString();
}

bool VexaCefV8Handler::Execute(const BrowserPtr& browser, const QString& name,
                               const QList<ScriptValue>& arguments, QVariant& retval) {
  Trace(kV8EntryTrace);
  if (name == QLatin1String("NativeLogin")) {
    if (arguments.size() != 2) {
      retval = QVariant(1);
      return true;
    }
    // A page trying passwords in a loop gets a few boxes, then nothing for a
    // while, so the user can still reach the windows and the close question.
    if (m_owner && !m_owner->BeginLogin(browser)) {
      Trace(kLoginLockedTrace);
      retval = QVariant(1);
      return true;
    }
    const QString user = StringValueOf(arguments.at(0));
    const QString password = StringValueOf(arguments.at(1));
    const QString text = BoundedTraceText(QStringLiteral("user - "), user, QStringLiteral("\r\n"));
    Trace(text);
    MessageBoxRequest box;
    box.text = text;
    box.caption = QStringLiteral("ssss");
    box.buttons = MessageBoxButtons::Ok;
    // The call returns once the box is closed, and only then does the login
    // go out: the page waits meanwhile, as for any box of its own. The call
    // comes through a page dialog's callback, where the toolkit shows its
    // own modal boxes too.
    if (Desktop* desktop = m_owner ? m_owner->GetDesktop() : nullptr) desktop->ShowBox(box);
    SendLoginMessage(browser, user, password);
    retval = QVariant(0);
    return true;
  }
  if (name == QLatin1String("GetId") && arguments.isEmpty()) {
    Trace(kGetIdTrace);
    if (browser) browser->ExecuteJavaScriptInMainFrame(kGetIdAlert);
    retval = QVariant(QStringLiteral("asdasd"));
    return true;
  }
  return false;
}
