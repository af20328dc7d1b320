#include "edition/Edition.h"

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

namespace {

// One edition's addresses: schemes and paths on its web host.
struct EditionSpec {
  const char* gameTitle;
  const char* miniPath;
  const char* playMarker;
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

constexpr EditionSpec kOrvlSpec{"ORVLPLAY-[Zhalvar]",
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

constexpr EditionSpec kMoltSpec{"MOLTPLAY-[Zhalvar]",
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
  const EditionSpec& spec = orvl ? kOrvlSpec : kMoltSpec;
  const QString& host = orvl ? hosts.orvlWebHost : hosts.moltWebHost;
  const auto address = [&host](const char* scheme, const char* path) {
    return ComposeAddress(QString::fromLatin1(scheme), host, QString::fromLatin1(path));
  };
  EditionProfile p;
  // The window text does not depend on the edition.
  p.WindowText = QStringLiteral("ORVLPLAYZhalvar");
  p.GameServerHost = hosts.gameServerHost;
  p.WebHost = host;
  p.GameTitle = QString::fromLatin1(spec.gameTitle);
  p.MiniPage = host + QString::fromLatin1(spec.miniPath);
  p.PlayMarker = QString::fromLatin1(spec.playMarker);
  p.GameQuerySuffix = QString::fromLatin1(spec.gameQuerySuffix);
  p.PortalServicePage = address(spec.portalServiceScheme, spec.portalServicePath);
  p.GameServicePage = address(spec.gameServiceScheme, spec.gameServicePath);
  p.PortalPaymentPage = address(spec.portalPaymentScheme, spec.portalPaymentPath);
  p.GamePaymentPage = address(spec.gamePaymentScheme, spec.gamePaymentPath);
  p.FanPage = orvl ? hosts.orvlFanPage : hosts.moltFanPage;
  p.OfficialPage = address(spec.officialScheme, spec.officialPath);
  return p;
}

const EditionProfile& ProfileFor(int nEdition) {
  static const EditionProfile orvl = MakeEditionProfile(Edition::ORVLPLAY, BuildHosts());
  static const EditionProfile molt = MakeEditionProfile(Edition::MOLTPLAY, BuildHosts());
  return nEdition != 0 ? orvl : molt;
}
