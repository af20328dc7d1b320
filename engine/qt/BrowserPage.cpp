#include "engine/qt/BrowserPage.h"

#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include "engine/RequestRules.h"
#include "engine/qt/BrowserView.h"
#include "engine/qt/QtBridge.h"
#include "engine/qt/QtEngineParts.h"
#include "engine/qt/QtLinkWatch.h"
#include "engine/qt/QtRequestGuard.h"
#include "platform/Desktop.h"
#include "platform/ExternalUrl.h"
#include "platform/SteadyClock.h"
#include "platform/Trace.h"

namespace {

QString EngineUrlText(const QUrl& url) { return url.toString(QUrl::FullyEncoded); }

const QString kDialogsSilencedTrace = QStringLiteral(
    "VexaClient: the page opened box after box; its further boxes are suppressed until the player presses a "
    "key or button in it, or it asks for none for a minute\n");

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

}  // namespace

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
  // Every view's engine has its guard; without one nothing is let through.
  const QtRequestGuard* guard = m_view->Parts().guard;
  if (!guard || !guard->Allows(asked)) {
    Trace(kRefusedLocalRequestTrace);
    return;
  }
  const WindowDisposition disposition = DispositionOf(request.destination());
  const bool suppressed =
      m_view->Client()->OnBeforePopup(m_view->Handle(), EngineUrlText(request.requestedUrl()), disposition);
  if (suppressed) return;
  // A real pop-up served by the same client.
  auto* popup = new BrowserView(m_view->window(), m_view->Parts(), m_view->Client(), true);
  popup->setWindowFlag(Qt::Window, true);
  popup->setAttribute(Qt::WA_DeleteOnClose);
  request.openIn(popup->page());
  popup->show();
}

bool BrowserPage::AdmitDialog() {
  const bool wasSilenced = m_dialogs.Silenced();
  if (m_dialogs.Admit(SteadyClockMs())) return true;
  if (!wasSilenced) Trace(kDialogsSilencedTrace);
  return false;
}

void BrowserPage::DialogClosed() { m_dialogs.Closed(SteadyClockMs()); }

void BrowserPage::PlayerPressed() { m_dialogs.Reset(); }

bool BrowserPage::FollowsLinkActivation(const QUrl& url) const {
  return ActivationLeadsTo(m_linkActivation, url, SteadyClockMs());
}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                           int lineNumber, const QString& sourceID) {
  // The link watch's reports are the launcher's, not the page's: kept, never logged.
  if (const QtLinkWatch* watch = m_view->Parts().linkWatch) {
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
  box.caption = PageBoxCaption(securityOrigin.host());
  box.buttons = MessageBoxButtons::Ok;
  ShowMessageBox(*m_view->Parts().desktop, box);
  DialogClosed();
}

bool BrowserPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) {
  if (!AdmitDialog()) return false;
  MessageBoxRequest box;
  box.owner = m_view->window();
  box.text = msg;
  box.caption = PageBoxCaption(securityOrigin.host());
  box.buttons = MessageBoxButtons::OkCancel;
  const bool yes = ShowMessageBox(*m_view->Parts().desktop, box) == MessageBoxAnswer::Ok;
  DialogClosed();
  return yes;
}

bool BrowserPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                                   const QString& defaultValue, QString* result) {
  // The bridge's own calls are no boxes: never counted, never suppressed.
  // The origin is the engine's word for the frame that asked; a page cannot set it.
  const QtBridge* bridge = m_view->Parts().bridge;
  if (bridge && bridge->IsBridgeCall(msg))
    return bridge->HandleBridgeCall(m_view->Handle(), securityOrigin, defaultValue, result);
  if (!AdmitDialog()) return false;
  TextRequest prompt;
  prompt.owner = m_view->window();
  prompt.text = msg;
  prompt.caption = PageBoxCaption(securityOrigin.host());
  prompt.defaultValue = defaultValue;
  QString typed;
  const bool ok = AskForText(*m_view->Parts().desktop, prompt, typed);
  if (ok && result) *result = typed;
  DialogClosed();
  return ok;
}
