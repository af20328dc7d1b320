#include "browser/BrowserClientBase.h"

#include <QStandardPaths>

#include "app/Edition.h"
#include "browser/ClientRules.h"
#include "browser/DownloadRules.h"
#include "browser/NavigationRules.h"
#include "platform/ExternalUrl.h"
#include "platform/Trace.h"
#include "renderer/LoginExchange.h"

BrowserClientBase::BrowserClientBase() : m_nEdition(BuildEdition()) {}

bool BrowserClientBase::OnBeforePopup(const BrowserPtr& browser, const QString& targetUrl,
                                      WindowDisposition disposition) {
  if (PopupFoldsIntoBrowser(disposition)) {
    // Loading here is the browser's own navigation, which the engine would
    // not refuse: only web addresses, never a page's file: or chrome: target.
    if (browser && IsSafeExternalUrl(targetUrl)) browser->LoadUrlInMainFrame(targetUrl);
    Trace(kPopupFoldedTrace);
    return true;
  }
  Trace(kPopupTrace);
  return false;
}

void BrowserClientBase::OnAfterCreated(const BrowserPtr& browser) {
  if (!browser) return;
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_browser) return;
  m_browser = browser;
  m_hBrowserWnd = browser->GetWindowHandle();
}

void BrowserClientBase::OnBeforeClose(const BrowserPtr& browser) {
  if (!browser) return;
  const WindowHandle closing = browser->GetWindowHandle();
  BrowserPtr released;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Recognised by its window handle, which stays recorded after the close.
    if (closing == m_hBrowserWnd) released = std::move(m_browser);
  }
}

BrowserPtr BrowserClientBase::GetBrowser() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_browser;
}

WindowHandle BrowserClientBase::GetBrowserWindowHandle() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_hBrowserWnd;
}

void BrowserClientBase::OnBeforeContextMenu(const BrowserPtr&, MenuModel& model) {
  AddBrowserMenuItems(model);
}

bool BrowserClientBase::OnContextMenuCommand(const BrowserPtr& browser, int commandId) {
  switch (MenuCommandAction(commandId)) {
    case BrowserAction::Reload:
      if (browser) browser->Reload();
      break;
    case BrowserAction::OpenDevTools:
      OpenDevTools(browser);
      break;
    case BrowserAction::ExitFullscreen:
    case BrowserAction::None:
      break;
  }
  return false;
}

bool BrowserClientBase::OnPreKeyEvent(const BrowserPtr& browser, const KeyEvent& event) {
  switch (KeyAction(event)) {
    case BrowserAction::Reload:
      if (browser) browser->Reload();
      break;
    case BrowserAction::OpenDevTools:
      OpenDevTools(browser);
      break;
    case BrowserAction::ExitFullscreen:
      if (browser) browser->ExitFullscreen();
      break;
    case BrowserAction::None:
      break;
  }
  return false;
}

bool BrowserClientBase::OnPageFeatureRequest(const BrowserPtr& browser, PageFeature feature) {
  return browser && GrantsPageFeature(Role(), feature, browser->IsPopup());
}

void BrowserClientBase::OnBeforeDownload(const BrowserPtr&, const DownloadItem& item, const QString&,
                                         DownloadCallback& callback) {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  callback.Continue(ProposedDownloadPath(item.GetURL(), folder), true);
}

void BrowserClientBase::OnDownloadUpdated(const BrowserPtr& browser, const DownloadItem& item) {
  if (item.IsComplete()) {
    Trace(kDownloadDoneTrace);
    if (browser && browser->IsPopup() && !browser->HasDocument()) browser->CloseBrowser();
    return;
  }
  if (!browser) return;
  bool goBack = false;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    goBack = ShouldGoBackForDownload(false, m_downloadsWentBack.contains(item.GetId()),
                                     browser->GetMainFrameUrl(), item.GetURL());
    if (goBack) m_downloadsWentBack.insert(item.GetId());
  }
  if (goBack) browser->GoBack();
}

void BrowserClientBase::OpenDevTools(BrowserPtr browser) {
  if (!browser) return;
  browser->ShowDevTools(shared_from_this());
}

bool BrowserClientBase::OnProcessMessageReceived(const BrowserPtr& browser, const ProcessMessage& message) {
  return HandleLoginMessage(browser, message);
}
