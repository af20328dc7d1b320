#pragma once

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEnginePermission>
#include <memory>
#include <optional>

#include "engine/Browser.h"
#include "engine/DialogRules.h"
#include "engine/LinkActivation.h"
#include "platform/Desktop.h"

class BrowserClient;
class QWebEngineFullScreenRequest;
class QWebEngineNewWindowRequest;
class QWidget;
struct QtEngineParts;

// What a page needs of the view that shows it; the view implements it, so
// the page knows no view.
class PageHost {
 public:
  virtual ~PageHost() = default;
  virtual const std::shared_ptr<BrowserClient>& Client() const = 0;
  // The program's handle of the view.
  virtual BrowserPtr PageBrowser() const = 0;
  virtual QtEngineParts& Parts() const = 0;
  // A spare view's blank page: no navigation of the user's.
  virtual bool IsSpare() const = 0;
  // The window that owns the page's boxes.
  virtual QWidget* PageWindow() const = 0;
  // A pop-up the client let through: a view of its own, served by the same client.
  virtual void OpenPopup(QWebEngineNewWindowRequest& request) = 0;
  virtual void PageLoadStarted() = 0;
  virtual void PageRendererEnded(bool abnormal) = 0;
};

// The page: hands navigation and new-window requests to the client and
// carries the page-side bridge in a single-process run.
class BrowserPage : public QWebEnginePage {
  Q_OBJECT
 public:
  // `host` (also the page's parent) outlives it.
  BrowserPage(QWebEngineProfile* profile, QObject* parent, PageHost& host);

  PageHost& Host() const { return m_host; }
  bool IsFullscreen() const { return m_fullscreen; }
  // A real key or button press in the page: its boxes may come again.
  void PlayerPressed();
  // Whether a navigation to `url` now follows the player's activation of a
  // link or form in this page.
  bool FollowsLinkActivation(const QUrl& url) const;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                        QString* result) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                const QString& sourceID) override;

 private:
  void OnNewWindowRequested(QWebEngineNewWindowRequest& request);
  // The page's own boxes: false when it has opened too many in a row.
  bool AdmitDialog();
  // An alert's or a confirm's box, if admitted; the player's answer.
  std::optional<MessageBoxAnswer> ShowPageBox(const QUrl& securityOrigin, const QString& msg,
                                              MessageBoxButtons buttons);
  void DialogClosed();
  void OnFullScreenRequested(QWebEngineFullScreenRequest& request);
  void OnPermissionRequested(QWebEnginePermission permission);
  PageHost& m_host;
  DialogGate m_dialogs;
  bool m_fullscreen = false;
  std::optional<LinkActivation> m_linkActivation;
};
