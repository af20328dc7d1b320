#include "engine/qt/BrowserPage.h"

#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWidget>

#include "engine/BrowserClient.h"
#include "engine/RequestRules.h"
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

BrowserPage::BrowserPage(QWebEngineProfile* profile, QObject* parent, PageHost& host)
    : QWebEnginePage(profile, parent), m_host(host) {
  // Scripts may open pop-ups without a click (publisher pages do, from
  // timers and network answers); they fold into this view, at a bounded rate.
  settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
  // Every address of another scheme comes to acceptNavigationRequest, which
  // refuses it, instead of the engine handing it to the system on a click.
  settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
  // A page whose window may not take the screen is refused at once: the
  // engine leaves a page's request unanswered when it is turned down later.
  settings()->setAttribute(
      QWebEngineSettings::FullScreenSupportEnabled,
      m_host.Client()->OnPageFeatureRequest(m_host.PageBrowser(), PageFeature::Fullscreen));
  connect(this, &QWebEnginePage::fullScreenRequested, this,
          [this](QWebEngineFullScreenRequest request) { OnFullScreenRequested(request); });
  connect(this, &QWebEnginePage::permissionRequested, this,
          [this](QWebEnginePermission permission) { OnPermissionRequested(permission); });
  connect(this, &QWebEnginePage::newWindowRequested, this,
          [this](QWebEngineNewWindowRequest& request) { OnNewWindowRequested(request); });
  connect(this, &QWebEnginePage::loadStarted, this, [this] {
    m_host.PageLoadStarted();
    m_host.Client()->OnLoadingStateChange(m_host.PageBrowser(), true);
  });
  connect(this, &QWebEnginePage::loadFinished, this,
          [this](bool) { m_host.Client()->OnLoadingStateChange(m_host.PageBrowser(), false); });
  connect(this, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
    if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
      m_host.Client()->OnLoadEnd(m_host.PageBrowser(), EngineUrlText(info.url()));
  });
  connect(this, &QWebEnginePage::linkHovered, this,
          [this](const QString& url) { m_host.Client()->OnStatusMessage(m_host.PageBrowser(), url); });
  connect(this, &QWebEnginePage::renderProcessTerminated, this,
          [this](RenderProcessTerminationStatus status, int) {
            m_host.PageRendererEnded(status != NormalTerminationStatus);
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
  if (m_host.IsSpare()) return url == QUrl(QStringLiteral("about:blank"));
  const bool cancel =
      m_host.Client()->OnBeforeBrowse(m_host.PageBrowser(), EngineUrlText(url), isMainFrame,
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
  const QtRequestGuard* guard = m_host.Parts().guard;
  if (!guard || !guard->Allows(asked)) {
    Trace(kRefusedLocalRequestTrace);
    return;
  }
  const WindowDisposition disposition = DispositionOf(request.destination());
  const bool suppressed = m_host.Client()->OnBeforePopup(m_host.PageBrowser(),
                                                         EngineUrlText(request.requestedUrl()), disposition);
  if (suppressed) return;
  m_host.OpenPopup(request);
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
  if (const QtLinkWatch* watch = m_host.Parts().linkWatch) {
    if (std::optional<LinkActivation> a = ParseLinkReport(message, watch->Token(), SteadyClockMs())) {
      m_linkActivation = a;
      return;
    }
  }
  QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
}

void BrowserPage::OnFullScreenRequested(QWebEngineFullScreenRequest& request) {
  if (request.toggleOn() &&
      !m_host.Client()->OnPageFeatureRequest(m_host.PageBrowser(), PageFeature::Fullscreen)) {
    request.reject();
    return;
  }
  // Leaving is always allowed.
  request.accept();
  m_fullscreen = request.toggleOn();
  m_host.Client()->OnFullscreenModeChange(m_host.PageBrowser(), m_fullscreen);
}

void BrowserPage::OnPermissionRequested(QWebEnginePermission permission) {
  // Other features stay unanswered, as they were.
  if (permission.permissionType() != QWebEnginePermission::PermissionType::MouseLock) return;
  if (m_host.Client()->OnPageFeatureRequest(m_host.PageBrowser(), PageFeature::PointerLock))
    permission.grant();
  else
    permission.deny();
}

std::optional<MessageBoxAnswer> BrowserPage::ShowPageBox(const QUrl& securityOrigin, const QString& msg,
                                                         MessageBoxButtons buttons) {
  if (!AdmitDialog()) return std::nullopt;
  MessageBoxRequest box;
  box.owner = m_host.PageWindow();
  box.text = msg;
  box.caption = PageBoxCaption(securityOrigin.host());
  box.buttons = buttons;
  const MessageBoxAnswer answer = ShowMessageBox(*m_host.Parts().desktop, box);
  DialogClosed();
  return answer;
}

void BrowserPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg) {
  ShowPageBox(securityOrigin, msg, MessageBoxButtons::Ok);
}

bool BrowserPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) {
  // A suppressed box answers no.
  return ShowPageBox(securityOrigin, msg, MessageBoxButtons::OkCancel) == MessageBoxAnswer::Ok;
}

bool BrowserPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                                   const QString& defaultValue, QString* result) {
  // The bridge's own calls are no boxes: never counted, never suppressed.
  // The origin is the engine's word for the frame that asked; a page cannot set it.
  const QtBridge* bridge = m_host.Parts().bridge;
  if (bridge && bridge->IsBridgeCall(msg))
    return bridge->HandleBridgeCall(m_host.PageBrowser(), securityOrigin, defaultValue, result);
  if (!AdmitDialog()) return false;
  TextRequest prompt;
  prompt.owner = m_host.PageWindow();
  prompt.text = msg;
  prompt.caption = PageBoxCaption(securityOrigin.host());
  prompt.defaultValue = defaultValue;
  QString typed;
  const bool ok = AskForText(*m_host.Parts().desktop, prompt, typed);
  if (ok && result) *result = typed;
  DialogClosed();
  return ok;
}
