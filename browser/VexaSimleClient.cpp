#include "browser/VexaSimleClient.h"

#include "browser/NavigationRules.h"
#include "platform/Platform.h"
#include "platform/Trace.h"

bool VexaSimleClient::OnBeforeBrowse(const BrowserPtr& browser, const QString& url, bool, bool, bool) {
  switch (DecidePortalNavigation(m_nEdition, url)) {
    case PortalNavigation::OpenGameWindow:
      Trace(kPlayFoundTrace);
      // Runs later on the window thread; the portal stays on its page.
      if (Platform().requestOpenGameWindow) Platform().requestOpenGameWindow(url);
      return true;
    case PortalNavigation::OpenOutside:
      HandOverFromPage(browser, url, OpenVerb::Default);
      return true;
    case PortalNavigation::Load:
      break;
  }
  return false;
}

void VexaSimleClient::OnStatusMessage(const BrowserPtr&, const QString& value) {
  if (Platform().requestSpareGameWindow)
    Platform().requestSpareGameWindow(DecidePortalNavigation(m_nEdition, value) ==
                                      PortalNavigation::OpenGameWindow);
}

void VexaSimleClient::LoadInFocusedFrame(QString url) {
  if (BrowserPtr browser = GetBrowser()) browser->LoadUrlInFocusedFrame(url);
}
