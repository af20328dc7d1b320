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
    retval = QVariant(0);
    MessageBoxRequest box;
    box.text = text;
    box.caption = QStringLiteral("ssss");
    box.buttons = MessageBoxButtons::Ok;
    auto send = [browser, user, password](MessageBoxAnswer) { SendLoginMessage(browser, user, password); };
    // From inside the page's call: a box that waited here would stall every page.
    if (Desktop* desktop = m_owner ? m_owner->GetDesktop() : nullptr) {
      desktop->ShowBoxLater(box, send);
    } else {
      send(MessageBoxAnswer::Ok);
    }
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
