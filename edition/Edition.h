#pragma once

#include <QString>

// The publisher edition a build serves. Holders keep it as an int flag:
// any non-zero value means ORVLPLAY.
enum class Edition : int { MOLTPLAY = 0, ORVLPLAY = 1 };

// The build's edition, the one constant every holder reads.
int BuildEdition();

// The publishers' hosts; settings of the build.
struct HostSettings {
  QString orvlWebHost;
  QString moltWebHost;
  QString gameServerHost;
  QString orvlFanPage;
  QString moltFanPage;
};
const HostSettings& BuildHosts();

// Every edition-dependent title and address.
struct EditionProfile {
  QString WindowText;
  QString GameTitle;
  QString MiniPage;  // host + path, no scheme
  QString PlayMarker;
  QString GameQuerySuffix;
  QString PortalServicePage;
  QString GameServicePage;
  QString PortalPaymentPage;
  QString GamePaymentPage;
  QString FanPage;
  QString OfficialPage;
  QString WebHost;
  QString GameServerHost;
};

// Scheme, "://", host, path: no escaping, nothing added or removed.
QString ComposeAddress(const QString& scheme, const QString& host, const QString& path);

EditionProfile MakeEditionProfile(Edition edition, const HostSettings& hosts);

// The profile for a holder's flag, with the build's hosts.
const EditionProfile& ProfileFor(int nEdition);
