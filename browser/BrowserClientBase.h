#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <functional>
#include <memory>
#include <mutex>

#include "browser/ClientDelegates.h"
#include "browser/ClientRules.h"
#include "engine/BrowserClient.h"

// What the portal's and the game window's clients share: tracking of the
// first browser, the pop-up rule, menu, keys, downloads, developer tools and
// the login message. Only the navigation rule differs between them.
class BrowserClientBase : public BrowserClient, public std::enable_shared_from_this<BrowserClientBase> {
 public:
  BrowserClientBase();

  bool OnBeforePopup(const BrowserPtr& browser, const QString& targetUrl,
                     WindowDisposition disposition) override;
  void OnAfterCreated(const BrowserPtr& browser) override;
  void OnBeforeClose(const BrowserPtr& browser) override;

  void OnBeforeContextMenu(const BrowserPtr& browser, MenuModel& model) override;
  bool OnContextMenuCommand(const BrowserPtr& browser, int commandId) override;
  bool OnPreKeyEvent(const BrowserPtr& browser, const KeyEvent& event) override;
  void OnBeforeDownload(const BrowserPtr& browser, const DownloadItem& item, const QString& suggestedName,
                        DownloadCallback& callback) override;
  void OnDownloadUpdated(const BrowserPtr& browser, const DownloadItem& item) override;

  bool OnProcessMessageReceived(const BrowserPtr& browser, const ProcessMessage& message) override;
  // An abnormal end reloads the page once; another within the crash window
  // leaves it until the user reloads.
  void OnRenderProcessTerminated(const BrowserPtr& browser, bool abnormal) override;
  void OnStatusMessage(const BrowserPtr&, const QString&) override {}
  void OnLoadingStateChange(const BrowserPtr&, bool) override {}
  void OnLoadEnd(const BrowserPtr&, const QString&) override {}
  bool OnPageFeatureRequest(const BrowserPtr& browser, PageFeature feature) override;
  void OnFullscreenModeChange(const BrowserPtr&, bool) override {}

  void OpenDevTools(BrowserPtr browser);
  // The user's reload (a key, the menu, a window's button): it also lets a
  // later renderer crash reload the page again.
  void ReloadByUser(const BrowserPtr& browser);

  // A page's navigation to an outside address: it goes to the user's
  // browser only right after the user's own click or key in this window,
  // at most once every couple of seconds and a few times a minute; the rest
  // is refused with a trace.
  void HandOverFromPage(const BrowserPtr& browser, const QString& url);
  // Tests that hand many addresses over from one window start each case
  // with the window's full share.
  void ForgetHandOvers();

  // The tracked browser, read under the lock; use it after the lock is gone.
  BrowserPtr GetBrowser() const;
  WindowHandle GetBrowserWindowHandle() const;
  int GetEdition() const { return m_nEdition; }

  // The steady clock in ms (the one input times are read on) for the pop-up
  // rate and the hand-overs; tests set their own.
  std::function<qint64()> m_nowMs;

 protected:
  virtual BrowserRole Role() const { return BrowserRole::Portal; }
  // What a menu item or a key asks of the browser.
  void Perform(const BrowserPtr& browser, BrowserAction action);
  // The window this client reports to (its one delegate); none: nowhere.
  // Each client sets it with its own kind of delegate and reads it back as that kind.
  void SetDelegateOfWindow(BrowserClientDelegate* delegate) { m_delegate = delegate; }
  template <class Delegate>
  Delegate* DelegateOfWindow() const {
    return static_cast<Delegate*>(m_delegate);
  }

  int m_nEdition;
  BrowserPtr m_browser;
  WindowHandle m_hBrowserWnd = 0;

 private:
  // Guards the tracked browser and its handle (m_browser, m_hBrowserWnd),
  // which windows read; the rest is touched on the window thread only.
  mutable std::mutex m_lock;
  QSet<quint32> m_downloadsWentBack;
  qint64 m_lastHandOverMs = -1;
  QList<qint64> m_handOversMs;    // the last minute's
  qint64 m_downloadInputMs = -1;  // the press spent on a download
  QHash<WindowHandle, QList<qint64>> m_foldedLoads;
  QHash<WindowHandle, qint64> m_lastCrashReloadMs;
  BrowserClientDelegate* m_delegate = nullptr;
};
