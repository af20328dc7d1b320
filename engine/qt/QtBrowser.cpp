#include "engine/qt/QtBrowser.h"

#include <signal.h>

#include <QScreen>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWindow>

#include "engine/DevToolsWindow.h"
#include "engine/HangRules.h"
#include "engine/ProcessMessage.h"
#include "engine/qt/BrowserPage.h"
#include "engine/qt/BrowserView.h"
#include "engine/qt/QtBridge.h"
#include "engine/qt/QtEngineParts.h"
#include "platform/Later.h"
#include "platform/SteadyClock.h"
#include "platform/Trace.h"

QtBrowser::QtBrowser(BrowserView* view, WindowHandle handle, bool popup)
    : m_view(view), m_handle(handle), m_popup(popup) {}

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
  return m_view ? m_view->page()->url().toString(QUrl::FullyEncoded) : QString();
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
  auto* tools = new BrowserView(inspected, m_view->Parts(), client, true);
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
        } else if (const QtBridge* bridge = self->m_view->Parts().bridge) {
          bridge->Handler()->OnProcessMessageReceived(self, message);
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
