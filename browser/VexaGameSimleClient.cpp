#include "browser/VexaGameSimleClient.h"

#include "browser/NavigationRules.h"
#include "platform/Platform.h"
#include "platform/Trace.h"

void VexaGameSimleClient::OnLoadingStateChange(const BrowserPtr&, bool isLoading) {
  if (!isLoading && m_onLoadEnd) m_onLoadEnd();
}

bool VexaGameSimleClient::OnBeforeBrowse(const BrowserPtr& browser, const QString& url, bool, bool, bool) {
  const GameNavigation n = DecideGameNavigation(m_nEdition, url);
  Trace(n.hasPlay ? kPlayFoundTrace : kPlayNotFoundTrace);
  if (n.goOutside) {
    HandOverFromPage(browser, url, OpenVerb::Open);
    return true;
  }
  return false;
}
