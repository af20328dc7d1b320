/*
 * Decides for each request of the engine whether it may go out. interceptRequest reduces the
 * engine's description to a WebRequest, and Allows judges it by AllowWebRequest and the machine's
 * local names. Those are read once, at construction, so a later change to the hosts file has no
 * effect on this object.
 */
#include "engine/qt/QtRequestGuard.h"

#include <QFile>
#include <QSysInfo>

#include "platform/Trace.h"

namespace {

RequestType TypeOf(QWebEngineUrlRequestInfo::ResourceType type) {
  switch (type) {
    case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeNavigationPreloadMainFrame:
      return RequestType::MainFrame;
    case QWebEngineUrlRequestInfo::ResourceTypeSubFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeNavigationPreloadSubFrame:
      return RequestType::SubFrame;
    // Everything that loads no document of its own, such as images, scripts and workers, counts as
    // a subresource.
    default:
      return RequestType::Subresource;
  }
}

NavigationOrigin OriginOf(QWebEngineUrlRequestInfo::NavigationType type) {
  switch (type) {
    case QWebEngineUrlRequestInfo::NavigationTypeTyped:
    case QWebEngineUrlRequestInfo::NavigationTypeReload:
    case QWebEngineUrlRequestInfo::NavigationTypeBackForward:
      return NavigationOrigin::Browser;
    // Links, forms, redirects and any type not listed above are put down to the page.
    default:
      return NavigationOrigin::Page;
  }
}

// The hosts file the system resolver reads; far more than any real one.
LocalNames ReadLocalNames() {
  QFile hosts(QStringLiteral("/etc/hosts"));
  QString text;
  // If the file cannot be opened the text stays empty, and the names come from the machine's host
  // name alone.
  if (hosts.open(QIODevice::ReadOnly)) text = QString::fromUtf8(hosts.read(16 * 1024 * 1024));
  return LocalNamesFrom(text, QSysInfo::machineHostName());
}

}  // namespace

QtRequestGuard::QtRequestGuard(QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), m_localNames(ReadLocalNames()) {}

bool QtRequestGuard::Allows(const WebRequest& request) const {
  return AllowWebRequest(request, m_localNames);
}

void QtRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
  WebRequest request;
  request.initiator = info.initiator();
  request.firstParty = info.firstPartyUrl();
  request.target = info.requestUrl();
  request.type = TypeOf(info.resourceType());
  request.navigation = OriginOf(info.navigationType());
  if (Allows(request)) return;
  info.block(true);
  Trace(kRefusedLocalRequestTrace);
}
