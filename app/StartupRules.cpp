#include "app/StartupRules.h"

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

QStringList EngineSwitchesFromArguments(const QStringList& arguments) {
  QStringList switches;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments.at(i);
    if (a == QLatin1String("--webEngineArgs")) continue;
    if (a.startsWith(QLatin1String("--")) && a.size() > 2) switches << a;
  }
  return switches;
}

bool UsesSoftwareScene(const QByteArray& chosenIntegration) { return chosenIntegration.trimmed() == "none"; }
