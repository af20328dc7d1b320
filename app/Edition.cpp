/*
 * Turns the edition number and host names compiled into the program into the texts and addresses
 * that differ between the two editions. MakeEditionProfile composes a profile from the hosts it is
 * handed, and ProfileFor builds each edition's profile from BuildHosts once, then hands out
 * references that stay valid while the process runs.
 */
#include "app/Edition.h"

#include "build_config.h"

int BuildEdition() { return VEXA_BUILD_EDITION; }

const HostSettings& BuildHosts() {
  static const HostSettings hosts{
      QStringLiteral(VEXA_ORVLPLAY_WEB_HOST), QStringLiteral(VEXA_MOLTPLAY_WEB_HOST),
      QStringLiteral(VEXA_GAME_SERVER_HOST), QStringLiteral(VEXA_ORVLPLAY_FAN_PAGE),
      QStringLiteral(VEXA_MOLTPLAY_FAN_PAGE)};
  return hosts;
}

QString ComposeAddress(const QString& scheme, const QString& host, const QString& path) {
  return scheme + QStringLiteral("://") + host + path;
}

EditionProfile MakeEditionProfile(Edition edition, const HostSettings& hosts) {
  const QString http = QStringLiteral("http");
  const QString https = QStringLiteral("https");
  EditionProfile p;
  // The window text does not depend on the edition.
  p.WindowText = QStringLiteral("ORVLPLAYZhalvar");
  p.GameServerHost = hosts.gameServerHost;
  if (edition == Edition::ORVLPLAY) {
    const QString& host = hosts.orvlWebHost;
    p.WebHost = host;
    p.GameTitle = QStringLiteral("ORVLPLAY-[Zhalvar]");
    // Host and path only, with no scheme, unlike the pages made by ComposeAddress.
    p.MiniPage = host + QStringLiteral("/mini/index/91");
    p.PlayMarker = QStringLiteral("/mini/play/");
    // Begins a query, while the other edition's "&v=2" continues one; each fits only its own
    // edition's addresses.
    p.GameQuerySuffix = QStringLiteral("?v=2");
    p.PortalServicePage = ComposeAddress(http, host, QStringLiteral("/service/online"));
    p.GameServicePage = ComposeAddress(https, host, QStringLiteral("/service/online"));
    p.PortalPaymentPage = ComposeAddress(https, host, QStringLiteral("/payment/esafe_webatm?game_id=79"));
    p.GamePaymentPage = ComposeAddress(http, host, QStringLiteral("/payment/esafe_webatm?game_id=91"));
    p.FanPage = hosts.orvlFanPage;
    p.OfficialPage = ComposeAddress(http, host, QStringLiteral("/"));
  } else {
    const QString& host = hosts.moltWebHost;
    p.WebHost = host;
    p.GameTitle = QStringLiteral("MOLTPLAY-[Zhalvar]");
    p.MiniPage = host + QStringLiteral("/campaign/thinclient/zhalvar/");
    p.PlayMarker = QStringLiteral("/game/play");
    p.GameQuerySuffix = QStringLiteral("&v=2");
    p.PortalServicePage = ComposeAddress(https, host, QStringLiteral("/service/"));
    p.GameServicePage = p.PortalServicePage;
    p.PortalPaymentPage = ComposeAddress(https, host, QStringLiteral("/payment/"));
    p.GamePaymentPage = p.PortalPaymentPage;
    p.FanPage = hosts.moltFanPage;
    p.OfficialPage = ComposeAddress(https, host, QStringLiteral("/game/detail/11127"));
  }
  return p;
}

const EditionProfile& ProfileFor(int nEdition) {
  static const EditionProfile orvl = MakeEditionProfile(Edition::ORVLPLAY, BuildHosts());
  static const EditionProfile molt = MakeEditionProfile(Edition::MOLTPLAY, BuildHosts());
  // Zero is MOLTPLAY and every other number ORVLPLAY, so an unexpected 2 also gets ORVLPLAY.
  return nEdition != 0 ? orvl : molt;
}
