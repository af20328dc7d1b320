#include "engine/qt/QtRequestGuard.h"

#include "engine/RequestRules.h"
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
    default:
      return NavigationOrigin::Page;
  }
}

}  // namespace

void QtRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
  WebRequest request;
  request.initiator = info.initiator();
  request.firstParty = info.firstPartyUrl();
  request.target = info.requestUrl();
  request.type = TypeOf(info.resourceType());
  request.navigation = OriginOf(info.navigationType());
  if (AllowWebRequest(request)) return;
  info.block(true);
  Trace(kRefusedLocalRequestTrace);
}
