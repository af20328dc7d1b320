#pragma once

#include <functional>

#include "browser/BrowserClientBase.h"

// The game browser's client: the portal client's behaviour with its own
// navigation rule.
class VexaGameSimleClient : public BrowserClientBase {
 public:
  VexaGameSimleClient() = default;

  bool OnBeforeBrowse(const BrowserPtr& browser, const QString& url, bool isMainFrame, bool userGesture,
                      bool isRedirect) override;
  void OnLoadEnd(const BrowserPtr& browser, const QString& url) override;
  void OnFullscreenModeChange(const BrowserPtr& browser, bool fullscreen) override;

  // Called, on the window thread, each time a page (not the blank page of a
  // window made ahead of time) has finished loading.
  std::function<void()> m_onLoadEnd;
  // Called, on the window thread, when the page takes or leaves the screen.
  std::function<void(bool)> m_onFullscreen;

 protected:
  BrowserRole Role() const override { return BrowserRole::Game; }
};
