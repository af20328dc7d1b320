/*
 * Decides start-up questions from the values passed in: the kind of run, the platform, graphics,
 * caches and translations. The functions keep no state and leave reading and changing the
 * environment to the caller.
 */
#include "app/StartupRules.h"

#include <QDir>
#include <cstring>
#include <initializer_list>

bool IsEngineSubprocessRun(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] && std::strncmp(argv[i], "--type=", 7) == 0) return true;
  }
  return false;
}

QString DirectoryTraceText(const QString& executablePath) {
  // "/opt/x/app" gives "/opt/x", while "/app" gives an empty text.
  const qsizetype slash = executablePath.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return QString();
  return executablePath.left(slash);
}

bool UsesSoftwareScene(const QByteArray& chosenIntegration) { return chosenIntegration.trimmed() == "none"; }

bool HasCacheHome(const QByteArray& xdgCacheHome, const QByteArray& home) {
  if (QDir::isAbsolutePath(QString::fromLocal8Bit(xdgCacheHome))) return true;
  const QString h = QString::fromLocal8Bit(home);
  // Cleaned before comparing, so "/home/.." counts as the root too.
  return QDir::isAbsolutePath(h) && QDir::cleanPath(h) != QLatin1String("/");
}

QByteArray PreferredPlatform(const QByteArray& chosen, const QByteArray& waylandDisplay,
                             const QByteArray& display) {
  // Empty tells the caller to leave the platform variable alone.
  if (!chosen.isEmpty()) return {};
  if (waylandDisplay.isEmpty()) return {};
  // Each with the other behind it, should its plugin be missing.
  return display.isEmpty() ? QByteArrayLiteral("wayland;xcb") : QByteArrayLiteral("xcb;wayland");
}

QStringList TranslationLocaleNames(const QString& localeName) {
  QStringList names{localeName};
  if (!localeName.startsWith(QLatin1String("zh"))) return names;
  // Traditional where the locale writes so (Taiwan, Hong Kong, Macao).
  const bool traditional =
      localeName.contains(QLatin1String("TW")) || localeName.contains(QLatin1String("HK")) ||
      localeName.contains(QLatin1String("MO")) || localeName.contains(QLatin1String("Hant"));
  for (const char* other : traditional ? std::initializer_list<const char*>{"zh_TW", "zh_CN"}
                                       : std::initializer_list<const char*>{"zh_CN", "zh_TW"}) {
    // Skips the locale's own name, already first: "zh_TW" gives zh_TW, zh_CN, while "zh_HK" gives
    // zh_HK, zh_TW, zh_CN.
    if (!names.contains(QLatin1String(other))) names << QLatin1String(other);
  }
  return names;
}
