#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEnginePermission>
#include <QWebEngineView>
#include <memory>
#include <optional>

#include "engine/Browser.h"
#include "engine/BrowserClient.h"
#include "engine/DialogRules.h"
#include "engine/KeyPairing.h"
#include "engine/LinkActivation.h"

class BrowserView;
class QMenu;
class QTimer;
class QWebEngineDownloadRequest;
class QWebEngineFullScreenRequest;
class QWebEngineNewWindowRequest;

// The handle the program holds for one view; it outlives the view harmlessly.
class QtBrowser : public Browser, public std::enable_shared_from_this<QtBrowser> {
 public:
  QtBrowser(BrowserView* view, bool popup);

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

// The page: hands navigation and new-window requests to the client and
// carries the page-side bridge in a single-process run.
class BrowserPage : public QWebEnginePage {
  Q_OBJECT
 public:
  BrowserPage(QWebEngineProfile* profile, BrowserView* view);

  bool IsFullscreen() const { return m_fullscreen; }
  // A real key or button press in the page: its boxes may come again.
  void PlayerPressed();
  // Whether a navigation to `url` now follows the player's activation of a
  // link or form in this page.
  bool FollowsLinkActivation(const QUrl& url) const;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                        QString* result) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                const QString& sourceID) override;

 private:
  void OnNewWindowRequested(QWebEngineNewWindowRequest& request);
  // The page's own boxes: false when it has opened too many in a row.
  bool AdmitDialog();
  void DialogClosed();
  void OnFullScreenRequested(QWebEngineFullScreenRequest& request);
  void OnPermissionRequested(QWebEnginePermission permission);
  BrowserView* m_view;
  DialogGate m_dialogs;
  bool m_fullscreen = false;
  std::optional<LinkActivation> m_linkActivation;
};

// One embedded browser: a view with its own page, bound to a client.
class BrowserView : public QWebEngineView {
  Q_OBJECT
 public:
  // A spare view waits on a blank page until the program loads into it.
  enum class Use { InUse, Spare };
  BrowserView(QWidget* parent, std::shared_ptr<BrowserClient> client, bool popup, Use use = Use::InUse);
  ~BrowserView() override;

  const std::shared_ptr<BrowserClient>& Client() const { return m_client; }
  std::shared_ptr<QtBrowser> Handle() const { return m_handle; }
  bool IsSpare() const { return m_spare; }
  // The program's first load: from now on an ordinary live view.
  void TakeIntoUse();
  // Shows the view when its page has finished loading, or after `maxWaitMs`.
  void ShowWhenLoaded(int maxWaitMs);
  // A spare's blank page. A load asked for while it is still under way
  // waits for its end: Qt WebEngine 6.4 to 6.10 report a load that
  // overtakes it as stopped, and then no end of the page that does load.
  // The blank page leaves the history once a page follows it: Back never
  // returns to it.
  void LoadBlank();
  void Load(const QUrl& url);

  // The engine's menu for the last context-menu request plus the client's
  // items; null when it would be empty.
  QMenu* BuildContextMenu();

  // Live views, spares aside, for tests that check nothing is left behind.
  static int LiveCount();

  // The user's last button or key press in this view (SteadyClockMs), < 0 never.
  qint64 LastUserInputMs() const { return m_lastUserInputMs; }

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  // Keys for the client, and the menu of a page whose renderer is gone;
  // true when the event was handled here.
  bool HandleInput(QEvent* e);
  void PreKey(QEvent* e);
  void ForgetBlankStart();
  std::shared_ptr<BrowserClient> m_client;
  std::shared_ptr<QtBrowser> m_handle;
  BrowserPage* m_page;
  bool m_spare;
  bool m_showPending = false;
  bool m_blankLoading = false;
  QUrl m_afterBlank;
  bool m_forgetBlankStart = false;
  qint64 m_lastUserInputMs = -1;
  KeyPairing m_keys;
};

// Routes a download of the global profile to the client of its view.
void HandleDownloadRequest(QWebEngineDownloadRequest* request);
