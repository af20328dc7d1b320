#pragma once

#include <QList>
#include <QVariant>
#include <memory>

#include "engine/Runtime.h"

class VexaCefRender;

inline const QString kV8EntryTrace =
    QStringLiteral("CCorvanClientDlg---------------------------------CCorvanClientDlg-\n");
inline const QString kGetIdTrace = QStringLiteral("askdhjakshdkjahskjdhakjshdkjahsdkjah");
inline const QString kGetIdAlert = QStringLiteral("alert('Hello, I came from native world.')");

// Serves the native functions a page can call: NativeLogin and app.GetId.
class VexaCefV8Handler {
 public:
  explicit VexaCefV8Handler(std::shared_ptr<VexaCefRender> owner) : m_owner(std::move(owner)) {}

  // True when handled, with the answer in `retval`; false declines the call.
  bool Execute(const BrowserPtr& browser, const QString& name, const QList<ScriptValue>& arguments,
               QVariant& retval);

 private:
  std::shared_ptr<VexaCefRender> m_owner;
};

// The string value of a script value: a non-string gives an empty string.
QString StringValueOf(const ScriptValue& value);
