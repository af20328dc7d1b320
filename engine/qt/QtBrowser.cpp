#include "engine/qt/QtBrowser.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWindow>
#include <atomic>

#include "browser/RecoveryRules.h"
#include "engine/ProcessMessage.h"
#include "engine/qt/QtBridge.h"
#include "engine/qt/QtRuntime.h"
#include "platform/ExternalUrl.h"
#include "platform/Platform.h"
#include "platform/Trace.h"

namespace {

std::atomic<WindowHandle> g_nextHandle{1};
std::atomic<int> g_liveViews{0};

QString EngineUrlText(const QUrl& url) { return url.toString(QUrl::FullyEncoded); }

WindowDisposition DispositionOf(QWebEngineNewWindowRequest::DestinationType type) {
  switch (type) {
    case QWebEngineNewWindowRequest::InNewTab:
      return WindowDisposition::NewForegroundTab;
    case QWebEngineNewWindowRequest::InNewBackgroundTab:
      return WindowDisposition::NewBackgroundTab;
    case QWebEngineNewWindowRequest::InNewDialog:
      return WindowDisposition::NewPopup;
    case QWebEngineNewWindowRequest::InNewWindow:
      return WindowDisposition::NewWindow;
  }
  return WindowDisposition::Unknown;
}

int WindowsKeyCode(int qtKey) {
  if (qtKey == Qt::Key_Escape) return 0x1B;
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
  if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) return qtKey;
  return 0;
}

// The engine's menu as the client sees it.
class QtMenuModel : public MenuModel {
 public:
  QtMenuModel(QMenu* menu, BrowserView* view) : m_menu(menu), m_view(view) {}
  int GetCount() const override { return static_cast<int>(m_menu->actions().size()); }
  void AddSeparator() override { m_menu->addSeparator(); }
  void AddItem(int commandId, const QString& label) override {
    QAction* action = m_menu->addAction(label);
    QPointer<BrowserView> view = m_view;
    QObject::connect(action, &QAction::triggered, m_view, [view, commandId] {
      if (view) view->Client()->OnContextMenuCommand(view->Handle(), commandId);
    });
  }

 private:
  QMenu* m_menu;
  BrowserView* m_view;
};

class QtDownloadItem : public DownloadItem {
 public:
  explicit QtDownloadItem(QWebEngineDownloadRequest* r) : m_request(r) {}
  quint32 GetId() const override { return m_request->id(); }
  bool IsComplete() const override {
    return m_request->state() == QWebEngineDownloadRequest::DownloadCompleted;
  }
  bool IsInProgress() const override {
    return m_request->state() == QWebEngineDownloadRequest::DownloadInProgress;
  }
  QString GetURL() const override { return EngineUrlText(m_request->url()); }

 private:
  QWebEngineDownloadRequest* m_request;
};

class QtDownloadCallback : public DownloadCallback {
 public:
  void Continue(const QString& path, bool showDialog) override {
    m_called = true;
    m_path = path;
    m_showDialog = showDialog;
  }
  bool m_called = false;
  QString m_path;
  bool m_showDialog = false;
};

}  // namespace

// ---- QtBrowser ----

QtBrowser::QtBrowser(BrowserView* view, bool popup)
    : m_view(view), m_handle(g_nextHandle.fetch_add(1)), m_popup(popup) {}

bool QtBrowser::PageDown() const {
  // Its own end counts: a renderer the engine shares between pages may
  // already run again for another page while this one shows nothing.
  return m_view && (m_rendererGone || m_view->page()->renderProcessPid() == 0);
}

bool QtBrowser::HasDocument() const {
  if (!m_view) return false;
  const QUrl url = m_view->page()->url();
  return !url.isEmpty() && url != QUrl(QStringLiteral("about:blank"));
}

QString QtBrowser::GetMainFrameUrl() const {
  return m_view ? EngineUrlText(m_view->page()->url()) : QString();
}

void QtBrowser::Reload() {
  // A reload the user asked for re-arms the automatic one.
  m_lastCrashReloadMs = -1;
  m_rendererGone = false;
  if (m_view) m_view->page()->triggerAction(QWebEnginePage::Reload);
}

void QtBrowser::OnLoadStarted() { m_rendererGone = false; }

void QtBrowser::OnRenderProcessTerminated(bool abnormal) {
  if (!m_view) return;
  m_rendererGone = abnormal;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (!ShouldReloadAfterCrash(abnormal, now, m_lastCrashReloadMs)) return;
  m_lastCrashReloadMs = now;
  ++m_crashReloads;
  Trace(QStringLiteral("VexaClient: the page's renderer ended abnormally, reloading once\n"));
  // Not from inside the engine's notification.
  QPointer<BrowserView> view = m_view;
  QMetaObject::invokeMethod(
      view,
      [view] {
        if (view) view->page()->triggerAction(QWebEnginePage::Reload);
      },
      Qt::QueuedConnection);
}

void QtBrowser::GoBack() {
  if (m_view) m_view->page()->triggerAction(QWebEnginePage::Back);
}

void QtBrowser::LoadUrlInMainFrame(const QString& url) {
  if (!m_view) return;
  m_view->TakeIntoUse();
  m_view->page()->load(QUrl(url));
}

void QtBrowser::LoadUrlInFocusedFrame(const QString& url) {
  // A scheme-less text is fixed up the way an address bar does.
  if (m_view) m_view->page()->load(QUrl::fromUserInput(url));
}

void QtBrowser::ExecuteJavaScriptInMainFrame(const QString& code) {
  if (m_view) m_view->page()->runJavaScript(code);
}

void QtBrowser::CloseBrowser() {
  if (!m_view) return;
  QWidget* window = m_popup ? m_view->window() : m_view.data();
  window->hide();
  window->deleteLater();
}

void QtBrowser::ShowDevTools(const std::shared_ptr<BrowserClient>& client) {
  if (!m_view || !client) return;
  if (m_devTools) {
    m_devTools->show();
    m_devTools->raise();
    m_devTools->activateWindow();
    return;
  }
  // Owned by, and transient for, the inspected browser's window.
  auto* tools = new BrowserView(m_view->window(), client, true);
  tools->setWindowFlag(Qt::Window, true);
  tools->setAttribute(Qt::WA_DeleteOnClose);
  tools->setWindowTitle(QStringLiteral("DevTools"));
  m_view->page()->setDevToolsPage(tools->page());
  m_devTools = tools;
  tools->winId();
  if (tools->windowHandle() && m_view->window()->windowHandle())
    tools->windowHandle()->setTransientParent(m_view->window()->windowHandle());
  tools->show();
}

void QtBrowser::SendProcessMessage(ProcessId target, const ProcessMessage& message) {
  if (!m_view) return;
  std::weak_ptr<QtBrowser> weak = weak_from_this();
  QMetaObject::invokeMethod(
      m_view,
      [weak, target, message] {
        std::shared_ptr<QtBrowser> self = weak.lock();
        if (!self || !self->m_view) return;
        if (target == ProcessId::Browser) {
          self->m_view->Client()->OnProcessMessageReceived(self, message);
        } else if (auto handler = RenderHandler()) {
          handler->OnProcessMessageReceived(self, message);
        }
      },
      Qt::QueuedConnection);
}

void QtBrowser::ExitFullscreen() {
  if (!m_view) return;
  if (m_view->Page()->IsFullscreen()) m_view->Page()->triggerAction(QWebEnginePage::ExitFullScreen);
}

// ---- BrowserPage ----

BrowserPage::BrowserPage(QWebEngineProfile* profile, BrowserView* view)
    : QWebEnginePage(profile, view), m_view(view) {
  // Pop-ups come from the user's clicks; a script opening them in a loop
  // would keep the engine busy for minutes.
  settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  // A page whose window may not take the screen is refused at once: the
  // engine leaves a page's request unanswered when it is turned down later.
  settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled,
                           m_view->Client()->OnPageFeatureRequest(m_view->Handle(), PageFeature::Fullscreen));
  connect(this, &QWebEnginePage::fullScreenRequested, this,
          [this](QWebEngineFullScreenRequest request) { OnFullScreenRequested(request); });
  connect(this, &QWebEnginePage::featurePermissionRequested, this,
          [this](const QUrl& origin, Feature feature) { OnFeaturePermissionRequested(origin, feature); });
  connect(this, &QWebEnginePage::newWindowRequested, this,
          [this](QWebEngineNewWindowRequest& request) { OnNewWindowRequested(request); });
  connect(this, &QWebEnginePage::loadStarted, this, [this] {
    m_view->Handle()->OnLoadStarted();
    m_view->Client()->OnLoadingStateChange(m_view->Handle(), true);
  });
  connect(this, &QWebEnginePage::loadFinished, this,
          [this](bool) { m_view->Client()->OnLoadingStateChange(m_view->Handle(), false); });
  connect(this, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
    if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
      m_view->Client()->OnLoadEnd(m_view->Handle(), EngineUrlText(info.url()));
  });
  connect(this, &QWebEnginePage::linkHovered, this,
          [this](const QString& url) { m_view->Client()->OnStatusMessage(m_view->Handle(), url); });
  connect(this, &QWebEnginePage::renderProcessTerminated, this,
          [this](RenderProcessTerminationStatus status, int) {
            m_view->Handle()->OnRenderProcessTerminated(status != NormalTerminationStatus);
          });
}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  // The launcher's own blank page in a spare view is no navigation of the user's.
  if (m_view->IsSpare()) return url == QUrl(QStringLiteral("about:blank"));
  const bool cancel =
      m_view->Client()->OnBeforeBrowse(m_view->Handle(), EngineUrlText(url), isMainFrame,
                                       type == NavigationTypeLinkClicked, type == NavigationTypeRedirect);
  return !cancel;
}

void BrowserPage::OnNewWindowRequested(QWebEngineNewWindowRequest& request) {
  const WindowDisposition disposition = DispositionOf(request.destination());
  const bool suppressed =
      m_view->Client()->OnBeforePopup(m_view->Handle(), EngineUrlText(request.requestedUrl()), disposition);
  if (suppressed) return;
  // A real pop-up served by the same client.
  auto* popup = new BrowserView(m_view->window(), m_view->Client(), true);
  popup->setWindowFlag(Qt::Window, true);
  popup->setAttribute(Qt::WA_DeleteOnClose);
  request.openIn(popup->page());
  popup->show();
}

void BrowserPage::OnFullScreenRequested(QWebEngineFullScreenRequest& request) {
  if (request.toggleOn() &&
      !m_view->Client()->OnPageFeatureRequest(m_view->Handle(), PageFeature::Fullscreen)) {
    request.reject();
    return;
  }
  // Leaving is always allowed.
  request.accept();
  m_fullscreen = request.toggleOn();
  m_view->Client()->OnFullscreenModeChange(m_view->Handle(), m_fullscreen);
}

void BrowserPage::OnFeaturePermissionRequested(const QUrl& origin, Feature feature) {
  // Other features stay unanswered, as they were.
  if (feature != MouseLock) return;
  const bool grant = m_view->Client()->OnPageFeatureRequest(m_view->Handle(), PageFeature::PointerLock);
  setFeaturePermission(origin, feature, grant ? PermissionGrantedByUser : PermissionDeniedByUser);
}

void BrowserPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg) {
  MessageBoxRequest box;
  box.owner = m_view->window();
  box.text = msg;
  box.caption = securityOrigin.host().isEmpty() ? QStringLiteral("JavaScript") : securityOrigin.host();
  box.buttons = MessageBoxButtons::Ok;
  ShowMessageBox(box);
}

bool BrowserPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                                   const QString& defaultValue, QString* result) {
  if (IsBridgeCall(msg)) return HandleBridgeCall(m_view->Handle(), defaultValue, result);
  return QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
}

// ---- BrowserView ----

BrowserView::BrowserView(QWidget* parent, std::shared_ptr<BrowserClient> client, bool popup, Use use)
    : QWebEngineView(parent), m_client(std::move(client)), m_spare(use == Use::Spare) {
  if (!m_spare) ++g_liveViews;
  m_handle = std::make_shared<QtBrowser>(this, popup);
  m_page = new BrowserPage(GlobalProfile(), this);
  setPage(m_page);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  // Takes the keys itself while the engine has no input widget in it.
  setFocusPolicy(Qt::StrongFocus);
  m_client->OnAfterCreated(m_handle);
}

BrowserView::~BrowserView() {
  m_client->OnBeforeClose(m_handle);
  // The page goes before the view and long before the profile.
  setPage(nullptr);
  delete m_page;
  if (!m_spare) --g_liveViews;
}

int BrowserView::LiveCount() { return g_liveViews.load(); }

void BrowserView::ShowWhenLoaded(int maxWaitMs) {
  m_showPending = true;
  auto reveal = [this] {
    if (!m_showPending) return;
    m_showPending = false;
    show();
  };
  connect(m_page, &QWebEnginePage::loadFinished, this, reveal, Qt::SingleShotConnection);
  QTimer::singleShot(maxWaitMs, this, reveal);
}

void BrowserView::TakeIntoUse() {
  if (!m_spare) return;
  m_spare = false;
  ++g_liveViews;
}

bool BrowserView::event(QEvent* e) {
  // Keys go to the engine's render widget, a child made by the engine.
  if (e->type() == QEvent::ChildAdded) {
    auto* child = static_cast<QChildEvent*>(e)->child();
    if (child && child->isWidgetType()) child->installEventFilter(this);
  }
  // Without that widget (its renderer is gone) they come here: F5 and the
  // menu must still bring the page back.
  if (!focusProxy() && HandleInput(e)) return true;
  return QWebEngineView::event(e);
}

bool BrowserView::eventFilter(QObject* watched, QEvent* e) {
  if (watched == focusProxy() && HandleInput(e)) return true;
  return QWebEngineView::eventFilter(watched, e);
}

bool BrowserView::HandleInput(QEvent* e) {
  PreKey(e);
  // The engine swallows a right click it cannot serve; on a page whose
  // renderer is gone the launcher's own items (reload) are offered instead.
  if (e->type() == QEvent::ContextMenu && m_handle->PageDown()) {
    contextMenuEvent(static_cast<QContextMenuEvent*>(e));
    return true;
  }
  return false;
}

void BrowserView::PreKey(QEvent* e) {
  if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return;
  const auto* k = static_cast<QKeyEvent*>(e);
  KeyEvent event;
  event.type = e->type() == QEvent::KeyPress ? KeyEventType::RawKeyDown : KeyEventType::KeyUp;
  event.windows_key_code = WindowsKeyCode(k->key());
  event.modifiers = static_cast<int>(k->modifiers());
  m_client->OnPreKeyEvent(m_handle, event);  // never consumes the key
}

QMenu* BrowserView::BuildContextMenu() {
  QMenu* menu = nullptr;
  if (m_handle->PageDown()) {
    // A page whose renderer is gone has no engine menu (and asking the
    // engine for one then is not safe); the navigation part of it stands in,
    // so the reload item the user needs now is offered as on any page.
    menu = new QMenu(this);
    menu->addAction(page()->action(QWebEnginePage::Back));
    menu->addAction(page()->action(QWebEnginePage::Forward));
  } else {
    menu = createStandardContextMenu();
  }
  if (!menu) return nullptr;
  QtMenuModel model(menu, this);
  m_client->OnBeforeContextMenu(m_handle, model);
  if (menu->isEmpty()) {
    delete menu;
    return nullptr;
  }
  return menu;
}

void BrowserView::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = BuildContextMenu();
  if (!menu) return;
  menu->setAttribute(Qt::WA_DeleteOnClose, true);
  menu->popup(e->globalPos());
}

// ---- downloads ----

void HandleDownloadRequest(QWebEngineDownloadRequest* request) {
  auto* page = qobject_cast<BrowserPage*>(request->page());
  BrowserView* view = page ? qobject_cast<BrowserView*>(page->parent()) : nullptr;
  if (!view) {
    request->cancel();
    return;
  }
  std::shared_ptr<BrowserClient> client = view->Client();
  std::weak_ptr<QtBrowser> weak = view->Handle();
  QtDownloadItem item(request);
  QtDownloadCallback callback;
  client->OnBeforeDownload(view->Handle(), item, request->suggestedFileName(), callback);
  if (!callback.m_called) {
    request->cancel();
    return;
  }
  QString path = callback.m_path;
  if (callback.m_showDialog) {
    SaveDialogRequest dialog;
    dialog.owner = view->window();
    dialog.proposedPath = path;
    path = Platform().saveFileDialog ? Platform().saveFileDialog(dialog) : QString();
  }
  if (path.isEmpty()) {
    request->cancel();
    return;
  }
  const QFileInfo target(path);
  request->setDownloadDirectory(target.absolutePath());
  request->setDownloadFileName(target.fileName());
  auto update = [request, client, weak] {
    if (auto browser = weak.lock()) {
      QtDownloadItem current(request);
      client->OnDownloadUpdated(browser, current);
    }
  };
  QObject::connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, request, update);
  QObject::connect(request, &QWebEngineDownloadRequest::stateChanged, request, update);
  request->accept();
}
