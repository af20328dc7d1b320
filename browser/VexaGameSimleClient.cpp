/*
 * Applies the game window's navigation rule and passes fullscreen changes on to that window.
 */
#include "browser/VexaGameSimleClient.h"

#include "browser/ClientRules.h"
#include "browser/NavigationRules.h"
#include "platform/Trace.h"

void VexaGameSimleClient::OnFullscreenModeChange(const BrowserPtr& browser, bool fullscreen) {
  // Only the window's own page is granted the screen.
  GameClientDelegate* window = Delegate();
  if (browser && !browser->IsPopup() && window) window->OnPageFullscreen(fullscreen);
}

bool VexaGameSimleClient::OnBeforeBrowse(const BrowserPtr& browser, const QString& url, bool, bool, bool) {
  const GameNavigation n = DecideGameNavigation(m_nEdition, url);
  // The trace tells only whether "play" occurs in the address: a game-server address containing it
  // is traced as found and still leaves.
  Trace(n.hasPlay ? kPlayFoundTrace : kPlayNotFoundTrace);
  if (n.goOutside) {
    HandOverFromPage(browser, url);
    return true;
  }
  return false;
}
