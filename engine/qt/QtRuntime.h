#pragma once

#include <memory>

#include "engine/Engine.h"
#include "engine/Runtime.h"

class Desktop;
class QWebEngineProfile;

// The engine through Qt WebEngine: one per process. Its boxes and dialogs
// (a page's alerts, downloads) go to `desktop`.
class QtEngine : public Engine {
 public:
  QtEngine(Desktop& desktop, std::shared_ptr<RuntimeApp> app);
  // Deletes the profile; every view must be gone first.
  ~QtEngine() override;
  QtEngine(const QtEngine&) = delete;
  QtEngine& operator=(const QtEngine&) = delete;

  bool Start(const RuntimeSettings& settings) override;
  BrowserPtr CreateBrowser(QWidget* parent, const QRect& rect, std::shared_ptr<BrowserClient> client,
                           const QString& url) override;
  BrowserPtr PrepareSpareBrowser(QWidget* parent, const QRect& rect,
                                 std::shared_ptr<BrowserClient> client) override;
  void SetBrowserRect(const BrowserPtr& browser, const QRect& rect) override;
  void DeleteAllCookies() override;
  bool IsSingleProcessRun() const override;
};

// The one profile every browser uses (one cookie store); null before start-up.
QWebEngineProfile* GlobalProfile();

// The page-side handler; set only in a single-process run.
std::shared_ptr<RenderProcessHandler> RenderHandler();

// The desktop of the running engine, for its boxes and dialogs.
Desktop& EngineDesktop();
