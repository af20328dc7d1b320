#include "engine/qt/QtBrowser.h"

#include <signal.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePermission>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWindow>
#include <atomic>
#include <utility>

#include "engine/DevToolsWindow.h"
#include "engine/HangRules.h"
#include "engine/ProcessMessage.h"
#include "engine/RequestRules.h"
#include "engine/qt/QtBridge.h"
#include "engine/qt/QtLinkWatch.h"
#include "engine/qt/QtRequestGuard.h"
#include "engine/qt/QtRuntime.h"
#include "platform/Desktop.h"
#include "platform/ExternalUrl.h"
#include "platform/Later.h"
#include "platform/SteadyClock.h"
#include "platform/Trace.h"

namespace {

std::atomic<WindowHandle> g_nextHandle{1};
std::atomic<int> g_liveViews{0};

// Left of any parent a launcher window has.
constexpr int kParkedOffset = 100000;

QString EngineUrlText(const QUrl& url) { return url.toString(QUrl::FullyEncoded); }

const QString kDialogsSilencedTrace = QStringLiteral(
    "VexaClient: the page opened box after box; its further boxes are suppressed until it navigates\n");

qint64 MonotonicMs() {
  static const QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock.elapsed();
}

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
  if (qtKey == Qt::Key_Equal || qtKey == Qt::Key_Plus) return 0xBB;
  if (qtKey == Qt::Key_Minus) return 0xBD;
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

}  // namespace

// ---- QtBrowser ----

QtBrowser::QtBrowser(BrowserView* view, bool popup)
    : m_view(view), m_handle(g_nextHandle.fetch_add(1)), m_popup(popup) {}

bool QtBrowser::PageDown() const {
  // Qt WebEngine 6.4 to 6.10 report no per-page renderer state but the pid.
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
  m_rendererGone = false;
  if (!m_view) return;
  WatchReload();
  m_view->page()->triggerAction(QWebEnginePage::Reload);
}

void QtBrowser::WatchReload() {
  // Qt WebEngine 6.4 to 6.10 tell a page of no unresponsive renderer.
  // A renderer stuck in a script never commits the reload; a question sent
  // ahead of it tells a stuck renderer from a slow server.
  QWebEnginePage* page = m_view->page();
  const qint64 pid = page->renderProcessPid();
  const qint64 self = QCoreApplication::applicationPid();
  if (!ShouldEndStuckRenderer(false, pid, self)) return;
  auto answered = std::make_shared<bool>(false);
  page->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                      [answered](const QVariant&) { *answered = true; });
  QPointer<BrowserView> view = m_view;
  QTimer::singleShot(kReloadAnswerMs, view, [view, answered, pid, self] {
    // Only the process that was asked, and only while it still serves the page.
    if (!view || view->page()->renderProcessPid() != pid) return;
    if (!ShouldEndStuckRenderer(*answered, pid, self)) return;
    Trace(QStringLiteral("VexaClient: the page's renderer does not answer, ending it\n"));
    ::kill(static_cast<pid_t>(pid), SIGKILL);
  });
}

void QtBrowser::OnLoadStarted() { m_rendererGone = false; }

void QtBrowser::OnRenderProcessTerminated(bool abnormal) {
  if (!m_view) return;
  m_rendererGone = abnormal;
  m_view->Client()->OnRenderProcessTerminated(shared_from_this(), abnormal);
}

void QtBrowser::ReloadAfterCrash() {
  if (!m_view) return;
  ++m_crashReloads;
  QPointer<BrowserView> view = m_view;
  Later(view, [view] { view->page()->triggerAction(QWebEnginePage::Reload); });
}

void QtBrowser::GoBack() {
  if (m_view) m_view->page()->triggerAction(QWebEnginePage::Back);
}

void QtBrowser::LoadUrlInMainFrame(const QString& url) {
  if (!m_view) return;
  m_view->TakeIntoUse();
  m_view->Load(QUrl(url));
}

void QtBrowser::LoadUrlInFocusedFrame(const QString& url) {
  // A scheme-less text is fixed up the way an address bar does.
  if (m_view) m_view->page()->load(QUrl::fromUserInput(url));
}

void QtBrowser::ExecuteJavaScriptInMainFrame(const QString& code) {
  // In a world of the launcher's own: its alert is the browser's, whatever
  // the page's scripts did to theirs.
  if (m_view) m_view->page()->runJavaScript(code, QWebEngineScript::ApplicationWorld);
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
  // Owned by, and transient for, the inspected browser's window, and on
  // its screen at a size one can work with.
  QWidget* inspected = m_view->window();
  auto* tools = new BrowserView(inspected, client, true);
  // A dialog-type window: the toolkit writes the transient-for hint only
  // for those. Minimise and maximise as a normal window has them.
  tools->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  tools->setAttribute(Qt::WA_DeleteOnClose);
  tools->setWindowTitle(QStringLiteral("DevTools"));
  m_view->page()->setDevToolsPage(tools->page());
  m_devTools = tools;
  QScreen* screen = inspected->screen();
  const QRect area = screen ? screen->availableGeometry() : QRect();
  tools->setGeometry(DevToolsWindowRect(area));
  tools->winId();
  if (tools->windowHandle() && inspected->windowHandle()) {
    if (screen) tools->windowHandle()->setScreen(screen);
    tools->windowHandle()->setTransientParent(inspected->windowHandle());
  }
  tools->show();
}

qint64 QtBrowser::LastUserInputMs() const { return m_view ? m_view->LastUserInputMs() : -1; }

bool QtBrowser::FollowsLinkActivation(const QString& url) const {
  const auto* page = m_view ? qobject_cast<BrowserPage*>(m_view->page()) : nullptr;
  return page && page->FollowsLinkActivation(QUrl(url));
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

void QtBrowser::HoldPopups(qint64 ms) {
  if (!m_view) return;
  // Qt WebEngine 6.4 to 6.10 have no pop-up rate of their own.
  // While a page may not open windows by itself the engine turns its
  // scripts' pop-ups down before making anything for them; a click's still
  // come through, and are refused here.
  QWebEngineSettings* settings = m_view->page()->settings();
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  if (!m_popupHold) {
    m_popupHold = new QTimer(m_view);
    m_popupHold->setSingleShot(true);
    QObject::connect(m_popupHold, &QTimer::timeout, m_view, [settings] {
      settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    });
  }
  m_popupHold->start(static_cast<int>(qBound<qint64>(1, ms, kPopupHoldMaxMs)));
}

void QtBrowser::ExitFullscreen() {
  if (!m_view) return;
  auto* page = qobject_cast<BrowserPage*>(m_view->page());
  if (page && page->IsFullscreen()) page->triggerAction(QWebEnginePage::ExitFullScreen);
}

double QtBrowser::ZoomFactor() const { return m_view ? m_view->zoomFactor() : 1.0; }

void QtBrowser::SetZoomFactor(double factor) {
  if (m_view) m_view->setZoomFactor(factor);
}

// ---- BrowserPage ----

BrowserPage::BrowserPage(QWebEngineProfile* profile, BrowserView* view)
    : QWebEnginePage(profile, view), m_view(view) {
  // Scripts may open pop-ups without a click (publisher pages do, from
  // timers and network answers); they fold into this view, at a bounded rate.
  settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
  // Every address of another scheme comes to acceptNavigationRequest, which
  // refuses it, instead of the engine handing it to the system on a click.
  settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
  // A page whose window may not take the screen is refused at once: the
  // engine leaves a page's request unanswered when it is turned down later.
  settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled,
                           m_view->Client()->OnPageFeatureRequest(m_view->Handle(), PageFeature::Fullscreen));
  connect(this, &QWebEnginePage::fullScreenRequested, this,
          [this](QWebEngineFullScreenRequest request) { OnFullScreenRequested(request); });
  connect(this, &QWebEnginePage::permissionRequested, this,
          [this](QWebEnginePermission permission) { OnPermissionRequested(permission); });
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
  // A scheme the engine does not load itself would go to the system's
  // handler once accepted here: only http/https ever leave, and only
  // through the launcher's own hand-over.
  if (!EngineLoadsScheme(url.scheme())) {
    Trace(kRefusedOutsideTrace);
    return false;
  }
  // The launcher's own blank page in a spare view is no navigation of the user's.
  if (m_view->IsSpare()) return url == QUrl(QStringLiteral("about:blank"));
  const bool cancel =
      m_view->Client()->OnBeforeBrowse(m_view->Handle(), EngineUrlText(url), isMainFrame,
                                       type == NavigationTypeLinkClicked, type == NavigationTypeRedirect);
  return !cancel;
}

void BrowserPage::OnNewWindowRequested(QWebEngineNewWindowRequest& request) {
  // The target is loaded by the launcher later, as its own load: judged
  // here as the page's request.
  WebRequest asked;
  asked.initiator = url();
  asked.firstParty = url();
  asked.target = request.requestedUrl();
  asked.type = RequestType::MainFrame;
  if (!EngineLoadsScheme(asked.target.scheme())) {
    Trace(kRefusedOutsideTrace);
    return;
  }
  const auto* guard = profile()->findChild<QtRequestGuard*>(Qt::FindDirectChildrenOnly);
  if (guard ? !guard->Allows(asked) : !AllowWebRequest(asked)) {
    Trace(kRefusedLocalRequestTrace);
    return;
  }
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

bool BrowserPage::AdmitDialog() {
  const bool wasSilenced = m_dialogs.Silenced();
  if (m_dialogs.Admit(MonotonicMs())) return true;
  if (!wasSilenced) Trace(kDialogsSilencedTrace);
  return false;
}

void BrowserPage::DialogClosed() { m_dialogs.Closed(MonotonicMs()); }

void BrowserPage::PlayerPressed() { m_dialogs.Reset(); }

bool BrowserPage::FollowsLinkActivation(const QUrl& url) const {
  return ActivationLeadsTo(m_linkActivation, url, SteadyClockMs());
}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                           int lineNumber, const QString& sourceID) {
  // The link watch's reports are the launcher's, not the page's: kept, never logged.
  const auto* watch = profile()->findChild<QtLinkWatch*>(Qt::FindDirectChildrenOnly);
  if (watch) {
    if (std::optional<LinkActivation> a = ParseLinkReport(message, watch->Token(), SteadyClockMs())) {
      m_linkActivation = a;
      return;
    }
  }
  QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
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

void BrowserPage::OnPermissionRequested(QWebEnginePermission permission) {
  // Other features stay unanswered, as they were.
  if (permission.permissionType() != QWebEnginePermission::PermissionType::MouseLock) return;
  if (m_view->Client()->OnPageFeatureRequest(m_view->Handle(), PageFeature::PointerLock))
    permission.grant();
  else
    permission.deny();
}

void BrowserPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg) {
  if (!AdmitDialog()) return;
  MessageBoxRequest box;
  box.owner = m_view->window();
  box.text = msg;
  box.caption = securityOrigin.host().isEmpty() ? QStringLiteral("JavaScript") : securityOrigin.host();
  box.buttons = MessageBoxButtons::Ok;
  ShowMessageBox(EngineDesktop(), box);
  DialogClosed();
}

bool BrowserPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) {
  if (!AdmitDialog()) return false;
  const bool yes = QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
  DialogClosed();
  return yes;
}

bool BrowserPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                                   const QString& defaultValue, QString* result) {
  // The bridge's own calls are no boxes: never counted, never suppressed.
  // The origin is the engine's word for the frame that asked; a page cannot set it.
  if (IsBridgeCall(msg)) return HandleBridgeCall(m_view->Handle(), securityOrigin, defaultValue, result);
  if (!AdmitDialog()) return false;
  const bool ok = QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
  DialogClosed();
  return ok;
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
  // Shown at once, at its size, but outside its parent until then: the
  // engine lays a hidden view's page out at 0x0 (6.10), and a page that
  // lays itself out at load would keep that.
  const QPoint place = pos();
  move(place.x() - kParkedOffset, place.y());
  show();
  m_showPending = true;
  auto reveal = [this, place] {
    if (!m_showPending) return;
    m_showPending = false;
    move(place);
  };
  connect(m_page, &QWebEnginePage::loadFinished, this, reveal, Qt::SingleShotConnection);
  QTimer::singleShot(maxWaitMs, this, reveal);
}

namespace {
// A blank page ends within a renderer's start; this only keeps a load from
// waiting for ever.
constexpr int kBlankPageMaxWaitMs = 2000;
}  // namespace

void BrowserView::LoadBlank() {
  m_blankLoading = true;
  m_forgetBlankStart = true;
  // Back becomes possible once the next page has committed: the moment the
  // blank entry can go.
  connect(m_page->action(QWebEnginePage::Back), &QAction::changed, this, &BrowserView::ForgetBlankStart,
          Qt::QueuedConnection);
  connect(m_page, &QWebEnginePage::loadingChanged, this, &BrowserView::ForgetBlankStart,
          Qt::QueuedConnection);
  auto done = [this] {
    if (!m_blankLoading) return;
    m_blankLoading = false;
    if (!m_afterBlank.isEmpty()) m_page->load(std::exchange(m_afterBlank, QUrl()));
  };
  connect(m_page, &QWebEnginePage::loadFinished, this, done, Qt::SingleShotConnection);
  // Should the blank page never end, what waits for it still loads.
  QTimer::singleShot(kBlankPageMaxWaitMs, this, done);
  m_page->load(QUrl(QStringLiteral("about:blank")));
}

void BrowserView::ForgetBlankStart() {
  if (!m_forgetBlankStart) return;
  QWebEngineHistory* history = m_page->history();
  if (history->count() < 2 || history->currentItemIndex() < 1) return;
  m_forgetBlankStart = false;
  disconnect(m_page->action(QWebEnginePage::Back), &QAction::changed, this, &BrowserView::ForgetBlankStart);
  disconnect(m_page, &QWebEnginePage::loadingChanged, this, &BrowserView::ForgetBlankStart);
  // Keeps the current entry only.
  if (history->itemAt(0).url() == QUrl(QStringLiteral("about:blank"))) history->clear();
}

void BrowserView::Load(const QUrl& url) {
  if (m_blankLoading) {
    m_afterBlank = url;
    return;
  }
  m_page->load(url);
}

void BrowserView::TakeIntoUse() {
  if (!m_spare) return;
  m_spare = false;
  ++g_liveViews;
}

bool BrowserView::event(QEvent* e) {
  // Qt WebEngine 6.4 to 6.10: keys go to the engine's render widget, a
  // child made by the engine (the view's focus proxy), never to the view.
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
  // Events from the window system only: a page's made-up DOM events never get here.
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
      m_lastUserInputMs = SteadyClockMs();
      if (auto* p = qobject_cast<BrowserPage*>(page())) p->PlayerPressed();
      break;
    case QEvent::KeyPress: {
      const auto* k = static_cast<QKeyEvent*>(e);
      m_lastUserInputMs = SteadyClockMs();
      if (auto* p = qobject_cast<BrowserPage*>(page())) p->PlayerPressed();
      m_keys.Pressed(KeyPairing::KeyOf(k->nativeScanCode(), k->key()));
      break;
    }
    case QEvent::KeyRelease: {
      // A release whose press went elsewhere (the Enter that closed a
      // dialog) is not the page's.
      const auto* k = static_cast<QKeyEvent*>(e);
      if (!k->isAutoRepeat() && !m_keys.Released(KeyPairing::KeyOf(k->nativeScanCode(), k->key())))
        return true;
      break;
    }
    default:
      break;
  }
  PreKey(e);
  // Qt WebEngine 6.4 to 6.10: the menu request comes from the renderer.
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
