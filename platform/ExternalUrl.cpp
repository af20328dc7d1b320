#include "platform/ExternalUrl.h"

#include <QUrl>

bool IsSafeExternalUrl(const QString& url) {
  if (url.isEmpty()) return false;
  for (const QChar c : url) {
    // Control characters have no place in an address handed to another program.
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
  }
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid()) return false;
  const QString scheme = parsed.scheme();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
  return !parsed.host().isEmpty();
}
