#pragma once

#include "browser/BrowserClientBase.h"

// The game browser's client: the portal client's behaviour with its own
// navigation rule.
class VexaGameSimleClient : public BrowserClientBase {
 public:
  VexaGameSimleClient() = default;

  bool OnBeforeBrowse(const BrowserPtr& browser, const QString& url, bool isMainFrame, bool userGesture,
                      bool isRedirect) override;
};
