/*
 * Turns the build's settings and two constant tables into one profile of titles and addresses per
 * edition. BuildHosts supplies the hosts, the rows supply schemes and paths, and
 * MakeEditionProfile joins them. ProfileFor keeps the two finished profiles and picks one by the
 * holder's flag.
 */
#include "edition/Edition.h"

#include "build_config.h"

int BuildEdition() { return VEXA_BUILD_EDITION; }

const HostSettings& BuildHosts() {
  // Matched to the fields of HostSettings by position; all are strings, so a swapped pair would
  // still compile.
  static const HostSettings hosts{
      QStringLiteral(VEXA_ORVLPLAY_WEB_HOST), QStringLiteral(VEXA_MOLTPLAY_WEB_HOST),
      QStringLiteral(VEXA_GAME_SERVER_HOST), QStringLiteral(VEXA_ORVLPLAY_FAN_PAGE),
      QStringLiteral(VEXA_MOLTPLAY_FAN_PAGE)};
  return hosts;
}

QString ComposeAddress(const QString& scheme, const QString& host, const QString& path) {
  return scheme + QStringLiteral("://") + host + path;
}

namespace {

// One edition's addresses: schemes and paths on its web host.
struct EditionRow {
  const char* gameTitle;
  const char* miniPath;
  // DecidePortalNavigation looks for this anywhere in an address, case-sensitively: "/game/play"
  // also matches "/game/player".
  const char* playMarker;
  // One row's suffix starts a query with "?", the other's continues one with "&", so they are not
  // interchangeable.
  const char* gameQuerySuffix;
  const char* portalServiceScheme;
  const char* portalServicePath;
  const char* gameServiceScheme;
  const char* gameServicePath;
  const char* portalPaymentScheme;
  const char* portalPaymentPath;
  const char* gamePaymentScheme;
  const char* gamePaymentPath;
  const char* officialScheme;
  const char* officialPath;
};

// Values follow the field order of EditionRow; a new field needs its value at the same place in
// both rows.
constexpr EditionRow kOrvlRow{"ORVLPLAY-[Zhalvar]",
                                "/mini/index/91",
                                "/mini/play/",
                                "?v=2",
                                "http",
                                "/service/online",
                                "https",
                                "/service/online",
                                "https",
                                "/payment/esafe_webatm?game_id=79",
                                "http",
                                "/payment/esafe_webatm?game_id=91",
                                "http",
                                "/"};

constexpr EditionRow kMoltRow{"MOLTPLAY-[Zhalvar]",
                                "/campaign/thinclient/zhalvar/",
                                "/game/play",
                                "&v=2",
                                "https",
                                "/service/",
                                "https",
                                "/service/",
                                "https",
                                "/payment/",
                                "https",
                                "/payment/",
                                "https",
                                "/game/detail/11127"};

}  // namespace

EditionProfile MakeEditionProfile(Edition edition, const HostSettings& hosts) {
  const bool orvl = edition == Edition::ORVLPLAY;
  const EditionRow& row = orvl ? kOrvlRow : kMoltRow;
  const QString& host = orvl ? hosts.orvlWebHost : hosts.moltWebHost;
  const auto address = [&host](const char* scheme, const char* path) {
    return ComposeAddress(QString::fromLatin1(scheme), host, QString::fromLatin1(path));
  };
  EditionProfile p;
  // The window text does not depend on the edition.
  p.WindowText = QStringLiteral("ORVLPLAYZhalvar");
  // The same for both editions, unlike the web host.
  p.GameServerHost = hosts.gameServerHost;
  p.WebHost = host;
  p.GameTitle = QString::fromLatin1(row.gameTitle);
  // Joined without ComposeAddress, so whoever loads it has to supply a scheme.
  p.MiniPage = host + QString::fromLatin1(row.miniPath);
  p.PlayMarker = QString::fromLatin1(row.playMarker);
  p.GameQuerySuffix = QString::fromLatin1(row.gameQuerySuffix);
  p.PortalServicePage = address(row.portalServiceScheme, row.portalServicePath);
  p.GameServicePage = address(row.gameServiceScheme, row.gameServicePath);
  p.PortalPaymentPage = address(row.portalPaymentScheme, row.portalPaymentPath);
  p.GamePaymentPage = address(row.gamePaymentScheme, row.gamePaymentPath);
  // Taken whole from the build's settings, not composed from the web host.
  p.FanPage = orvl ? hosts.orvlFanPage : hosts.moltFanPage;
  p.OfficialPage = address(row.officialScheme, row.officialPath);
  return p;
}

const EditionProfile& ProfileFor(int nEdition) {
  // Both profiles are made on the first call, whichever flag is passed, and last until the program
  // ends, so callers may hold the returned reference.
  static const EditionProfile orvl = MakeEditionProfile(Edition::ORVLPLAY, BuildHosts());
  static const EditionProfile molt = MakeEditionProfile(Edition::MOLTPLAY, BuildHosts());
  return nEdition != 0 ? orvl : molt;
}
