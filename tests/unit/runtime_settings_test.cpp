/*
 * Checks the values the portal starts with: where its cache goes, which debugging port it uses and
 * which address it opens. The expected port and host names come from the build's own
 * configuration, so the tests hold for builds with other values.
 */
#include <gtest/gtest.h>

#include "build_config.h"
#include "edition/Edition.h"
#include "portal/RuntimeSettings.h"
#include "qt_print.h"

namespace {

TEST(RuntimeSettings, CachePathIsTheHomeFolderPlusTheFixedPart) {
  struct Case {
    QString home;
    QString expected;
  };
  const QString rel = QStringLiteral("/AppData/Local/Temp/Wrenfold");
  // Closing slashes are removed before the fixed part is added, so "/home/player///" gives the
  // same folder as "/home/player". Root and empty homes give an empty path.
  const std::vector<Case> cases = {
      {QStringLiteral("/home/player"), QStringLiteral("/home/player") + rel},
      {QStringLiteral("/home/player/"), QStringLiteral("/home/player") + rel},  // no doubled separator
      {QStringLiteral("/home/player///"), QStringLiteral("/home/player") + rel},
      {QStringLiteral("/"), QString()},  // the toolkit's answer without HOME
      {QStringLiteral("/home/玩家 one"), QStringLiteral("/home/玩家 one") + rel},
      {QString(), QString()},  // no home folder: nothing kept on disk
  };
  for (const Case& c : cases) EXPECT_EQ(CachePathFor(c.home), c.expected) << c.home.toStdString();

  // A long home folder is kept whole: a cut path would name another folder.
  const QString longHome = QStringLiteral("/home/") + QString(300, QLatin1Char('p'));
  EXPECT_EQ(CachePathFor(longHome), longHome + rel);
}

TEST(RuntimeSettings, TheBuildsPortAndTheCacheBelowHome) {
  const QString home = QStringLiteral("/home/player");
  const RuntimeSettings portal = PortalRuntimeSettings(home);
  EXPECT_EQ(portal.remote_debugging_port, VEXA_REMOTE_DEBUGGING_PORT);
  EXPECT_EQ(portal.cache_path, CachePathFor(home));
  // Without a home folder the settings are still made; only the cache path stays empty.
  EXPECT_TRUE(PortalRuntimeSettings(QString()).cache_path.isEmpty());
}

TEST(RuntimeSettings, StartAddressIsHttpPlusTheMiniPage) {
  EXPECT_EQ(PortalStartAddress(1),
            QStringLiteral("http://") + BuildHosts().orvlWebHost + QStringLiteral("/mini/index/91"));
  EXPECT_EQ(PortalStartAddress(0), QStringLiteral("http://") + BuildHosts().moltWebHost +
                                       QStringLiteral("/campaign/thinclient/zhalvar/"));
  // A number with no address of its own, such as 5, gets the same page as 1.
  EXPECT_EQ(PortalStartAddress(5), PortalStartAddress(1));
}

}  // namespace
