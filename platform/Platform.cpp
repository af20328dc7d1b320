#include "platform/Platform.h"

#include "platform/ExternalUrl.h"
#include "platform/Trace.h"

PlatformHooks& Platform() {
  static PlatformHooks hooks;
  return hooks;
}

void OpenInUserBrowser(const QString& url, OpenVerb verb) {
  if (!IsSafeExternalUrl(url)) {
    Trace(kRefusedOutsideTrace);
    return;
  }
  if (Platform().openExternal) Platform().openExternal(url, verb);
}

MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& request) {
  if (Platform().messageBox) return Platform().messageBox(request);
  return request.buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::No : MessageBoxAnswer::Ok;
}
