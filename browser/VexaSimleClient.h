#pragma once

#include "browser/BrowserClientBase.h"

// The portal browser's client.
class VexaSimleClient : public BrowserClientBase {
 public:
  VexaSimleClient() = default;

  bool OnBeforeBrowse(const BrowserPtr& browser, const QString& url, bool isMainFrame, bool userGesture,
                      bool isRedirect) override;

  // Loads `url` into the tracked browser's focused frame; nothing without one.
  void LoadInFocusedFrame(QString url);
};
