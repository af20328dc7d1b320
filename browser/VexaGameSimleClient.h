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
  void OnLoadingStateChange(const BrowserPtr& browser, bool isLoading) override;

  // Called, on the window thread, each time a page has finished loading.
  std::function<void()> m_onLoadEnd;
};
