#include "browser/NavigationRules.h"

#include <QUrl>
#include <algorithm>

#include "browser/RecentTimes.h"
#include "edition/Edition.h"

PortalNavigation DecidePortalNavigation(int nEdition, const QString& url) {
  const EditionProfile& profile = ProfileFor(nEdition);
  if (url.contains(profile.PlayMarker, Qt::CaseSensitive)) return PortalNavigation::OpenGameWindow;
  if (url.contains(kOutsideMarker, Qt::CaseSensitive)) return PortalNavigation::OpenOutside;
  return PortalNavigation::Load;
}

GameNavigation DecideGameNavigation(int nEdition, const QString& url) {
  const QString& webHost = ProfileFor(nEdition).WebHost;
  // The game-server host belongs to the first publisher in both editions.
  const QString& gameServerHost = ProfileFor(1).GameServerHost;
  GameNavigation n;
  n.hasPlay = url.contains(QLatin1String("play"), Qt::CaseSensitive);
  // The host the address really goes to, not host names written elsewhere
  // in it: a foreign page must not pass for the publisher's.
  const QString host = QUrl(url).host(QUrl::FullyDecoded);
  const bool onWebHost = host.compare(webHost, Qt::CaseInsensitive) == 0;
  const bool onGameServer = host.compare(gameServerHost, Qt::CaseInsensitive) == 0;
  n.goOutside = onGameServer || (onWebHost && !n.hasPlay);
  return n;
}

bool PopupFoldsIntoBrowser(WindowDisposition disposition) {
  const int d = static_cast<int>(disposition);
  return d >= static_cast<int>(WindowDisposition::NewForegroundTab) &&
         d <= static_cast<int>(WindowDisposition::NewWindow);
}

qint64 FoldedLoadWaitMs(QList<qint64>& recentMs, qint64 nowMs) {
  KeepRecent(recentMs, nowMs, kFoldedLoadWindowMs);
  if (recentMs.size() < kFoldedLoadsPerSecond) {
    recentMs.append(nowMs);
    return 0;
  }
  const qint64 oldest = *std::min_element(recentMs.cbegin(), recentMs.cend());
  return oldest + kFoldedLoadWindowMs - nowMs;
}
