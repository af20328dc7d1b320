#pragma once

#include <QString>

#include "engine/Browser.h"

class ProcessMessage;

inline const QString kLoginOkTrace = QStringLiteral("Renderer process, login ok\r\n");
inline const QString kLoginFailedTrace = QStringLiteral("Renderer process, login failed\r\n");
inline const QString kLoginReplyAlert = QStringLiteral("alert('Got Login Reply from Browser process')");

// Page side: "login_msg" with the two strings, to the browser side.
void SendLoginMessage(const BrowserPtr& browser, const QString& user, const QString& password);

// Page side: traces the outcome of "login_reply" and raises the alert.
bool HandleLoginReply(const BrowserPtr& browser, const ProcessMessage& message);
// The browser side's half is browser/LoginCheck.h.
