#pragma once

#include <QUrl>
#include <QWebEngineView>
#include <memory>

#include "engine/BrowserClient.h"
#include "engine/KeyPairing.h"
#include "engine/qt/BrowserPage.h"
#include "engine/qt/QtBrowser.h"

class QMenu;
struct QtEngineParts;

// One embedded browser: a view with its own page, bound to a client; its
// page's host.
class BrowserView : public QWebEngineView, public PageHost {
  Q_OBJECT
 public:
  // A spare view waits on a blank page until the program loads into it.
  enum class Use { InUse, Spare };
  // The view takes the engine's profile and services from `parts`, which
  // outlive it.
  BrowserView(QWidget* parent, QtEngineParts& parts, std::shared_ptr<BrowserClient> client, bool popup,
              Use use = Use::InUse);
  ~BrowserView() override;

  const std::shared_ptr<BrowserClient>& Client() const override { return m_client; }
  QtEngineParts& Parts() const override { return m_parts; }
  std::shared_ptr<QtBrowser> Handle() const { return m_handle; }
  bool IsSpare() const override { return m_spare; }
  // The program's first load: from now on an ordinary live view.
  void TakeIntoUse();
  // Shows the view when its page has finished loading, or after `maxWaitMs`.
  void ShowWhenLoaded(int maxWaitMs);
  // A spare's blank page. A load asked for while it is still under way
  // waits for its end: Qt WebEngine 6.4 to 6.10 report a load that
  // overtakes it as stopped, and then no end of the page that does load.
  // The blank page leaves the history once a page follows it: Back never
  // returns to it.
  void LoadBlank();
  void Load(const QUrl& url);

  // The engine's menu for the last context-menu request plus the client's
  // items; null when it would be empty.
  QMenu* BuildContextMenu();

  // The user's last button or key press in this view (SteadyClockMs), < 0 never.
  qint64 LastUserInputMs() const { return m_lastUserInputMs; }

  // PageHost, besides the accessors above
  BrowserPtr PageBrowser() const override { return m_handle; }
  QWidget* PageWindow() const override { return window(); }
  void OpenPopup(QWebEngineNewWindowRequest& request) override;
  void PageLoadStarted() override { m_handle->OnLoadStarted(); }
  void PageRendererEnded(bool abnormal) override { m_handle->OnRenderProcessTerminated(abnormal); }

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  // Keys for the client, and the menu of a page whose renderer is gone;
  // true when the event was handled here.
  bool HandleInput(QEvent* e);
  void PreKey(QEvent* e);
  void ForgetBlankStart();
  QtEngineParts& m_parts;
  std::shared_ptr<BrowserClient> m_client;
  std::shared_ptr<QtBrowser> m_handle;
  BrowserPage* m_page;
  bool m_spare;
  bool m_showPending = false;
  bool m_blankLoading = false;
  QUrl m_afterBlank;
  bool m_forgetBlankStart = false;
  qint64 m_lastUserInputMs = -1;
  KeyPairing m_keys;
};
