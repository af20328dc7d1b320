#pragma once

#include <QString>

#include "engine/Browser.h"

class ProcessMessage;

// The browser side of the login exchange: answers "login_msg" with
// "login_reply" (0 accepted, 1 refused) through the same browser; false for
// any other message.
bool HandleLoginMessage(const BrowserPtr& browser, const ProcessMessage& message);

// The check against the accounts file; 0 accepted, non-zero refused.
int CheckLogin(const QString& user, const QString& password);
