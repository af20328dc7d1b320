#pragma once

#include "browser/BrowserClientBase.h"

// The portal browser's client.
class VexaSimleClient : public BrowserClientBase {
 public:
  VexaSimleClient() = default;

  // The portal; none before it is set and after it has gone.
  void SetDelegate(PortalClientDelegate* delegate) { SetDelegateOfWindow(delegate); }

  bool OnBeforeBrowse(const BrowserPtr& browser, const QString& url, bool isMainFrame, bool userGesture,
                      bool isRedirect) override;
  // A game link under the pointer asks for a game window made ahead of time.
  void OnStatusMessage(const BrowserPtr& browser, const QString& value) override;

  // Loads `url` into the tracked browser's focused frame; nothing without one.
  void LoadInFocusedFrame(QString url);

 private:
  PortalClientDelegate* Delegate() const { return DelegateOfWindow<PortalClientDelegate>(); }
};
