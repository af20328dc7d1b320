#include "portal/RuntimeSettings.h"

#include "app/Edition.h"
#include "build_config.h"

QString CachePathFor(const QString& homeFolder) {
  if (homeFolder.isEmpty()) return QString();
  QString base = homeFolder;
  while (base.size() > 1 && base.endsWith(QLatin1Char('/'))) base.chop(1);
  if (base == QLatin1String("/")) base.clear();
  return base + kCacheRelativePath;
}

RuntimeSettings GameRuntimeSettings(const QString& homeFolder) {
  RuntimeSettings s;
  s.multi_threaded_message_loop = 1;
  s.cache_path = CachePathFor(homeFolder);
  return s;
}

RuntimeSettings PortalRuntimeSettings(const QString& homeFolder) {
  RuntimeSettings s = GameRuntimeSettings(homeFolder);
  s.remote_debugging_port = VEXA_REMOTE_DEBUGGING_PORT;
  return s;
}

QString PortalStartAddress(int nEdition) { return QStringLiteral("http://") + ProfileFor(nEdition).MiniPage; }
