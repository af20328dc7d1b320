#pragma once

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEnginePermission>
#include <optional>

#include "engine/DialogRules.h"
#include "engine/LinkActivation.h"

class BrowserView;
class QWebEngineFullScreenRequest;
class QWebEngineNewWindowRequest;

// The page: hands navigation and new-window requests to the client and
// carries the page-side bridge in a single-process run.
class BrowserPage : public QWebEnginePage {
  Q_OBJECT
 public:
  BrowserPage(QWebEngineProfile* profile, BrowserView* view);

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
  void DialogClosed();
  void OnFullScreenRequested(QWebEngineFullScreenRequest& request);
  void OnPermissionRequested(QWebEnginePermission permission);
  BrowserView* m_view;
  DialogGate m_dialogs;
  bool m_fullscreen = false;
  std::optional<LinkActivation> m_linkActivation;
};
