#pragma once

#include <QString>
#include <QUrl>
#include <memory>

#include "engine/Runtime.h"

class QWebEngineProfile;

// The page side of a single-process run: a script gives the publisher's
// documents NativeLogin and app.GetId, calling back into native code through
// a synchronous prompt that carries this run's bridge token.
class QtBridge {
 public:
  // Installs the script in every page of `profile`.
  QtBridge(QWebEngineProfile* profile, std::shared_ptr<RenderProcessHandler> handler);

  bool IsBridgeCall(const QString& promptMessage) const { return promptMessage == m_token; }

  // Answers one bridge call from a frame of `origin`, as the engine reports it;
  // false (the page sees null) for another host's document or anything malformed.
  bool HandleBridgeCall(const BrowserPtr& browser, const QUrl& origin, const QString& payload,
                        QString* result) const;

  const std::shared_ptr<RenderProcessHandler>& Handler() const { return m_handler; }

 private:
  QString m_token;
  std::shared_ptr<RenderProcessHandler> m_handler;
};
