/*
 * Turns engine notifications into small decisions and carries them out. Several handlers share one
 * pattern: read the browser and the clock, ask a rule function for a verdict, record what an
 * accepted request spent, then call the browser or the delegate. Menu commands and keys meet in
 * Perform. The tracked browser and its handle sit behind the mutex, while the rate, download and
 * crash records have no lock and rely on the window thread. Records kept by window handle last
 * until OnBeforeClose drops them.
 */
#include "browser/BrowserClientBase.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <chrono>

#include "browser/ClientRules.h"
#include "browser/DownloadRules.h"
#include "browser/HandOverRules.h"
#include "browser/LoginCheck.h"
#include "browser/NavigationRules.h"
#include "browser/RecoveryRules.h"
#include "edition/Edition.h"
#include "platform/ExternalUrl.h"
#include "platform/SteadyClock.h"
#include "platform/Trace.h"
#include "platform/WindowThread.h"

BrowserClientBase::BrowserClientBase() : m_nEdition(BuildEdition()) {
  // A steady clock does not jump when the system time is set, so intervals measured from stored
  // readings stay true.
  m_nowMs = [] {
    return static_cast<qint64>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
  };
}

bool BrowserClientBase::OnBeforePopup(const BrowserPtr& browser, const QString& targetUrl,
                                      WindowDisposition disposition) {
  // A pop-up that folds returns true on each path here, even when its address is refused or no
  // browser is given.
  if (PopupFoldsIntoBrowser(disposition)) {
    // Loading here is the browser's own navigation, which the engine would
    // not refuse: only web addresses, never a page's file: or chrome: target.
    if (browser && IsSafeExternalUrl(targetUrl)) {
      VEXA_ASSERT_WINDOW_THREAD();
      // The history belongs to one window, and operator[] makes an empty one for its first folded
      // load. A result above zero is the time still to wait: this address is then not loaded at
      // all, and the wait goes to the browser.
      const qint64 waitMs = FoldedLoadWaitMs(m_foldedLoads[browser->GetWindowHandle()], m_nowMs());
      if (waitMs > 0) {
        Trace(kPopupRefusedTrace);
        browser->HoldPopups(waitMs);
        return true;
      }
      browser->LoadUrlInMainFrame(targetUrl);
    }
    Trace(kPopupFoldedTrace);
    return true;
  }
  Trace(kPopupTrace);
  return false;
}

void BrowserClientBase::OnAfterCreated(const BrowserPtr& browser) {
  if (!browser) return;
  std::lock_guard<std::mutex> lock(m_lock);
  // The first browser keeps the place, so pop-ups or developer tools created later with this
  // client do not displace it.
  if (m_browser) return;
  m_browser = browser;
  m_hBrowserWnd = browser->GetWindowHandle();
}

void BrowserClientBase::OnBeforeClose(const BrowserPtr& browser) {
  if (!browser) return;
  const WindowHandle closing = browser->GetWindowHandle();
  // Declared outside the locked block so that the reference is let go after the mutex. A browser
  // destructor that came back to GetBrowser would otherwise block on it.
  BrowserPtr released;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Recognised by its window handle, which stays recorded after the close.
    if (closing == m_hBrowserWnd) released = std::move(m_browser);
  }
  VEXA_ASSERT_WINDOW_THREAD();
  // A later window given the same handle would otherwise inherit the closed one's history.
  m_foldedLoads.remove(closing);
  m_lastCrashReloadMs.remove(closing);
}

BrowserPtr BrowserClientBase::GetBrowser() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_browser;
}

// Still answers with the last tracked handle after that browser has closed, so a non-zero handle
// is no proof that GetBrowser returns one.
WindowHandle BrowserClientBase::GetBrowserWindowHandle() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_hBrowserWnd;
}

void BrowserClientBase::OnBeforeContextMenu(const BrowserPtr&, MenuModel& model) {
  AddBrowserMenuItems(model);
}

bool BrowserClientBase::OnContextMenuCommand(const BrowserPtr& browser, int commandId) {
  Perform(browser, MenuCommandAction(commandId));
  return false;
}

bool BrowserClientBase::OnPreKeyEvent(const BrowserPtr& browser, const KeyEvent& event) {
  Perform(browser, KeyAction(event));
  return false;
}

// A null browser is harmless for each action: the helpers check it themselves and the other cases
// check it here.
void BrowserClientBase::Perform(const BrowserPtr& browser, BrowserAction action) {
  switch (action) {
    case BrowserAction::Reload:
      ReloadByUser(browser);
      break;
    case BrowserAction::OpenDevTools:
      OpenDevTools(browser);
      break;
    case BrowserAction::ExitFullscreen:
      if (browser) browser->ExitFullscreen();
      break;
    case BrowserAction::ZoomIn:
    case BrowserAction::ZoomOut:
    case BrowserAction::ZoomReset:
      if (browser) browser->SetZoomFactor(ZoomFactorAfter(action, browser->ZoomFactor()));
      break;
    case BrowserAction::None:
      break;
  }
}

bool BrowserClientBase::OnPageFeatureRequest(const BrowserPtr& browser, PageFeature feature) {
  return browser && GrantsPageFeature(Role(), feature, browser->IsPopup());
}

namespace {
// The first proposed folder that exists or can be made; empty when none.
QString DownloadFolder() {
  for (const QString& folder : DownloadFolderCandidates(
           QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), QDir::homePath())) {
    // mkpath also succeeds for a folder that already exists, even a read-only one, so writing is
    // tested separately before the next candidate is passed over.
    if (QDir().mkpath(folder) && QFileInfo(folder).isWritable()) return folder;
  }
  return QString();
}
}  // namespace

void BrowserClientBase::OnBeforeDownload(const BrowserPtr& browser, const DownloadItem& item,
                                         const QString& suggestedName, DownloadCallback& callback) {
  const qint64 input = browser ? browser->LastUserInputMs() : -1;
  VEXA_ASSERT_WINDOW_THREAD();
  // m_downloadInputMs is the press that the last accepted download used. Passing it along lets the
  // rule tell a fresh press from a spent one; -1 stands for no browser to ask.
  if (!IsUserStartedDownload(input, m_downloadInputMs, SteadyClockMs())) {
    Trace(kDownloadRefusedTrace);
    return;
  }
  // Spent before the folder is looked up, so a download refused for want of a folder uses up the
  // press too.
  m_downloadInputMs = input;
  const QString folder = DownloadFolder();
  if (folder.isEmpty()) {
    Trace(QStringLiteral("VexaClient: no folder to save downloads in, download refused\n"));
    return;
  }
  callback.Continue(ProposedDownloadPath(suggestedName, item.GetURL(), folder), true);
}

void BrowserClientBase::OnDownloadUpdated(const BrowserPtr& browser, const DownloadItem& item) {
  if (item.IsComplete()) {
    Trace(kDownloadDoneTrace);
    if (browser && browser->IsPopup() && !browser->HasDocument()) browser->CloseBrowser();
    return;
  }
  if (!browser) return;
  VEXA_ASSERT_WINDOW_THREAD();
  // Updates can come many times for one download. Its id is recorded before going back, or a later
  // update could step the page back once more.
  if (!ShouldGoBackForDownload(false, m_downloadsWentBack.contains(item.GetId()), browser->GetMainFrameUrl(),
                               item.GetURL()))
    return;
  m_downloadsWentBack.insert(item.GetId());
  browser->GoBack();
}

void BrowserClientBase::OpenDevTools(BrowserPtr browser) {
  if (!browser) return;
  // shared_from_this needs a client that a shared_ptr already owns; otherwise it throws.
  browser->ShowDevTools(shared_from_this());
}

void BrowserClientBase::ReloadByUser(const BrowserPtr& browser) {
  if (!browser) return;
  VEXA_ASSERT_WINDOW_THREAD();
  m_lastCrashReloadMs.remove(browser->GetWindowHandle());
  browser->Reload();
}

void BrowserClientBase::OnRenderProcessTerminated(const BrowserPtr& browser, bool abnormal) {
  if (!browser) return;
  // Crashes and downloads read SteadyClockMs directly, so a clock set in m_nowMs does not move
  // them.
  const qint64 now = SteadyClockMs();
  VEXA_ASSERT_WINDOW_THREAD();
  const WindowHandle handle = browser->GetWindowHandle();
  // -1 means that no crash reload is on record for this window. A refused crash returns before the
  // stamp below, so it does not move the recorded time forward.
  if (!ShouldReloadAfterCrash(abnormal, now, m_lastCrashReloadMs.value(handle, -1))) return;
  m_lastCrashReloadMs.insert(handle, now);
  Trace(kCrashReloadTrace);
  browser->ReloadAfterCrash();
}

void BrowserClientBase::HandOverFromPage(const BrowserPtr& browser, const QString& url) {
  // A non-web address is refused without spending the click.
  if (!IsSafeExternalUrl(url)) {
    Trace(kRefusedOutsideTrace);
    return;
  }
  const qint64 now = m_nowMs();
  // Only the player's click on a link or a form counts: a script that
  // navigates after any click (a game's canvas) spends nothing.
  const qint64 input = browser && browser->FollowsLinkActivation(url) ? browser->LastUserInputMs() : -1;
  VEXA_ASSERT_WINDOW_THREAD();
  const bool allowed = MayHandOver(FollowsUserInput(input, m_lastHandOverMs, now), m_lastHandOverMs, now);
  const bool budget = HandOverBudgetLeft(m_handOversMs, now);
  // A hand-over is recorded only when both rules agree, so a refused one adds nothing to the
  // budget list and leaves the last time as it was.
  if (allowed && budget) {
    m_lastHandOverMs = now;
    m_handOversMs.append(now);
  }
  if (!allowed || !budget) {
    Trace(allowed ? kHandOverBudgetTrace : kHandOverRefusedTrace);
    return;
  }
  // Called after the records are written, so a hand-over started from inside the delegate already
  // meets the new limits.
  if (m_delegate) m_delegate->OnOpenOutside(url);
}

void BrowserClientBase::ForgetHandOvers() {
  VEXA_ASSERT_WINDOW_THREAD();
  // m_lastHandOverMs stays, so the spacing from the previous hand-over still applies.
  m_handOversMs.clear();
}

bool BrowserClientBase::OnProcessMessageReceived(const BrowserPtr& browser, const ProcessMessage& message) {
  return HandleLoginMessage(browser, message);
}
