#pragma once

#include <QWebEngineUrlRequestInterceptor>

#include "engine/RequestRules.h"

inline const QString kRefusedLocalRequestTrace =
    QStringLiteral("VexaClient: refused a web page's request for a local file or address\n");

// Judges every request of the profile (frames, subresources, fetch/XHR,
// workers, web sockets, redirects) by the web-request rule, with the
// names this machine answers itself read once at start.
class QtRequestGuard : public QWebEngineUrlRequestInterceptor {
  Q_OBJECT

 public:
  explicit QtRequestGuard(QObject* parent);
  void interceptRequest(QWebEngineUrlRequestInfo& info) override;
  // A request the engine does not show the guard (a pop-up's target the
  // launcher loads itself), judged by the same rule.
  bool Allows(const WebRequest& request) const;

 private:
  LocalNames m_localNames;
};
