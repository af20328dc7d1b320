#pragma once

#include <memory>

#include "engine/Engine.h"
#include "engine/Runtime.h"
#include "engine/qt/QtEngineParts.h"
#include "platform/ProfileFolder.h"

class Desktop;
class QtBridge;
class QWebEngineProfile;

// The engine through Qt WebEngine: one per process (the toolkit's engine
// reads its switches once). It owns its profile and what serves the profile;
// its views, pages and downloads get them from it. Its boxes and dialogs (a
// page's alerts, downloads) go to `desktop`. `profile` is the run's claim of
// its profile folder, taken once by the composition root.
class QtEngine : public Engine {
 public:
  QtEngine(Desktop& desktop, std::shared_ptr<RuntimeApp> app, ProfileClaim profile);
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

  // The one profile every browser uses (one cookie store); null before start-up.
  QWebEngineProfile* Profile() const { return m_profile.get(); }
  // Live views, spares aside, for tests that check nothing is left behind.
  int LiveViews() const { return m_parts.liveViews; }

 private:
  Desktop& m_desktop;
  std::shared_ptr<RuntimeApp> m_app;
  ProfileClaim m_claim;
  bool m_started = false;
  bool m_singleProcess = false;
  std::unique_ptr<QWebEngineProfile> m_profile;
  std::unique_ptr<QtBridge> m_bridge;
  QtEngineParts m_parts;
};
