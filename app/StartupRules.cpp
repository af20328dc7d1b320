#include "app/StartupRules.h"

#include <QDir>
#include <cstring>

bool IsEngineSubprocessRun(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] && std::strncmp(argv[i], "--type=", 7) == 0) return true;
  }
  return false;
}

QString DirectoryTraceText(const QString& executablePath) {
  const qsizetype slash = executablePath.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return QString();
  return executablePath.left(slash);
}

bool UsesSoftwareScene(const QByteArray& chosenIntegration) { return chosenIntegration.trimmed() == "none"; }

bool HasCacheHome(const QByteArray& xdgCacheHome, const QByteArray& home) {
  if (QDir::isAbsolutePath(QString::fromLocal8Bit(xdgCacheHome))) return true;
  const QString h = QString::fromLocal8Bit(home);
  return QDir::isAbsolutePath(h) && QDir::cleanPath(h) != QLatin1String("/");
}

QByteArray PreferredPlatform(const QByteArray& chosen, const QByteArray& waylandDisplay,
                             const QByteArray& display) {
  if (!chosen.isEmpty()) return {};
  if (waylandDisplay.isEmpty()) return {};
  // Each with the other behind it, should its plugin be missing.
  return display.isEmpty() ? QByteArrayLiteral("wayland;xcb") : QByteArrayLiteral("xcb;wayland");
}
