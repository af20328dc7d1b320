#pragma once

#include <QWebEngineUrlRequestInterceptor>

inline const QString kRefusedLocalRequestTrace =
    QStringLiteral("VexaClient: refused a web page's request for a local file or address\n");

// Judges every request of the profile (frames, subresources, fetch/XHR,
// workers, web sockets, redirects) by the web-request rule.
class QtRequestGuard : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};
