/*
 * Sends each portal navigation one of three ways, to a game window, to the user's browser or on
 * into the page, and reports hovered game links by the same rule.
 */
#include "browser/VexaSimleClient.h"

#include "browser/NavigationRules.h"
#include "platform/Trace.h"

bool VexaSimleClient::OnBeforeBrowse(const BrowserPtr& browser, const QString& url, bool, bool, bool) {
  switch (DecidePortalNavigation(m_nEdition, url)) {
    case PortalNavigation::OpenGameWindow:
      Trace(kPlayFoundTrace);
      // The portal stays on its page.
      if (PortalClientDelegate* window = Delegate()) window->OnGameLinkFollowed(url);
      // True cancels the load here, even when no window is set to receive the link.
      return true;
    case PortalNavigation::OpenOutside:
      HandOverFromPage(browser, url);
      return true;
    case PortalNavigation::Load:
      break;
  }
  return false;
}

void VexaSimleClient::OnStatusMessage(const BrowserPtr&, const QString& value) {
  if (PortalClientDelegate* window = Delegate())
    window->OnGameLinkHovered(DecidePortalNavigation(m_nEdition, value) == PortalNavigation::OpenGameWindow);
}

void VexaSimleClient::LoadInFocusedFrame(QString url) {
  // The local pointer keeps the browser alive during the call.
  if (BrowserPtr browser = GetBrowser()) browser->LoadUrlInFocusedFrame(url);
}
