#pragma once

#include "browser/BrowserClientBase.h"

// The game browser's client: the portal client's behaviour with its own
// navigation rule.
class VexaGameSimleClient : public BrowserClientBase {
 public:
  VexaGameSimleClient() = default;

  // The game window; none before it is set and after it has gone.
  void SetDelegate(GameClientDelegate* delegate) { SetDelegateOfWindow(delegate); }

  bool OnBeforeBrowse(const BrowserPtr& browser, const QString& url, bool isMainFrame, bool userGesture,
                      bool isRedirect) override;
  void OnFullscreenModeChange(const BrowserPtr& browser, bool fullscreen) override;

 protected:
  BrowserRole Role() const override { return BrowserRole::Game; }

 private:
  GameClientDelegate* Delegate() const { return DelegateOfWindow<GameClientDelegate>(); }
};
