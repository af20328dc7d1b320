#include "portal/RuntimeSettings.h"

#include <QDir>

#include "build_config.h"
#include "edition/Edition.h"

QString CachePathFor(const QString& homeFolder) {
  // The root stands in for a missing home folder (the toolkit's answer when
  // HOME is unset); a relative one would depend on the working folder.
  if (!homeFolder.startsWith(QLatin1Char('/'))) return QString();
  const QString base = QDir::cleanPath(homeFolder);
  if (base == QLatin1String("/")) return QString();
  return base + kCacheRelativePath;
}

RuntimeSettings PortalRuntimeSettings(const QString& homeFolder) {
  RuntimeSettings s;
  s.multi_threaded_message_loop = 1;
  s.cache_path = CachePathFor(homeFolder);
  s.remote_debugging_port = VEXA_REMOTE_DEBUGGING_PORT;
  return s;
}

QString PortalStartAddress(int nEdition) { return QStringLiteral("http://") + ProfileFor(nEdition).MiniPage; }
