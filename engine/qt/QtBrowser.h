#pragma once

#include <QPointer>
#include <QString>
#include <memory>

#include "engine/Browser.h"
#include "engine/BrowserClient.h"

class BrowserView;
class QTimer;
class QWidget;

// The handle the program holds for one view; it outlives the view harmlessly.
class QtBrowser : public Browser, public std::enable_shared_from_this<QtBrowser> {
 public:
  QtBrowser(BrowserView* view, WindowHandle handle, bool popup);

  WindowHandle GetWindowHandle() const override { return m_handle; }
  bool IsPopup() const override { return m_popup; }
  bool HasDocument() const override;
  QString GetMainFrameUrl() const override;

  void Reload() override;
  void ReloadAfterCrash() override;
  void GoBack() override;
  void LoadUrlInMainFrame(const QString& url) override;
  void LoadUrlInFocusedFrame(const QString& url) override;
  void ExecuteJavaScriptInMainFrame(const QString& code) override;
  void CloseBrowser() override;
  void ShowDevTools(const std::shared_ptr<BrowserClient>& client) override;
  void SendProcessMessage(ProcessId target, const ProcessMessage& message) override;
  qint64 LastUserInputMs() const override;
  bool FollowsLinkActivation(const QString& url) const override;
  void HoldPopups(qint64 ms) override;
  void ExitFullscreen() override;
  double ZoomFactor() const override;
  void SetZoomFactor(double factor) override;

  BrowserView* View() const { return m_view; }
  // The page's renderer ended; the client decides what follows.
  void OnRenderProcessTerminated(bool abnormal);

  void OnLoadStarted();
  // No renderer shows the page: it ended and no load has begun since.
  bool PageDown() const;

  // Automatic reloads after renderer crashes, for tests.
  int CrashReloads() const { return m_crashReloads; }

 private:
  QPointer<BrowserView> m_view;
  WindowHandle m_handle;
  bool m_popup;
  QPointer<QWidget> m_devTools;
  // Ends the page's renderer when it does not answer soon after a reload.
  void WatchReload();
  QPointer<QTimer> m_popupHold;
  int m_crashReloads = 0;
  bool m_rendererGone = false;
};
