/*
 * Decides which addresses may leave for the system browser and which environment entries go along
 * with them.
 */
#include "platform/ExternalUrl.h"

#include <QUrl>

bool IsSafeExternalUrl(const QString& url) {
  if (url.isEmpty()) return false;
  for (const QChar c : url) {
    // Control characters (C0, DEL and C1) have no place in an address handed to another program.
    if (c.category() == QChar::Other_Control) return false;
  }
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid()) return false;
  const QString scheme = parsed.scheme();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
  return !parsed.host().isEmpty();
}

QStringList OutsideEnvironment(const QStringList& environment) {
  static const QStringList kEngineOnly = {
      QStringLiteral("QTWEBENGINEPROCESS_PATH"),
      QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
      QStringLiteral("QTWEBENGINE_REMOTE_DEBUGGING"),
  };
  QStringList kept;
  for (const QString& entry : environment) {
    // Only the text before the first "=" is compared, so an "=" inside a value does not matter.
    const QString name = entry.section(QLatin1Char('='), 0, 0);
    if (!kEngineOnly.contains(name)) kept << entry;
  }
  return kept;
}
