#include <gtest/gtest.h>

#include "app/StartupRules.h"
#include "browser/RecoveryRules.h"

TEST(RecoveryRules, ARendererCrashReloadsOnceWithinTheWindow) {
  struct Case {
    bool abnormal;
    qint64 now;
    qint64 lastAutoReload;
    bool reload;
  };
  const Case cases[] = {
      {true, 50'000, -1, true},                // first crash
      {false, 50'000, -1, false},              // a normal end is no crash
      {true, 70'000, 70'000 - 11'000, false},  // dies again 11 s after (a page that grows and dies)
      {true, 70'000, 70'000 - kCrashReloadWindowMs + 1, false},  // dies again within the window
      {true, 70'000, 70'000 - kCrashReloadWindowMs, true},       // the window has passed
      {true, 0, -1, true},                                       // right at start
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShouldReloadAfterCrash(c.abnormal, c.now, c.lastAutoReload), c.reload)
        << c.abnormal << " " << c.now << " " << c.lastAutoReload;
  }
}

TEST(StartupRules, GlStaysOnUnlessTheIntegrationWasTurnedOff) {
  // Nothing chosen (with or without a GPU) keeps GL: WebGL needs it.
  const struct {
    QByteArray chosen;
    bool software;
  } cases[] = {{"", false}, {"xcb_glx", false}, {"xcb_egl", false}, {"none", true}, {" none\n", true}};
  for (const auto& c : cases) EXPECT_EQ(UsesSoftwareScene(c.chosen), c.software) << c.chosen.constData();
}

TEST(StartupRules, ToolkitCachesNeedAHomeOtherThanTheRoot) {
  const struct {
    QByteArray xdgCacheHome;
    QByteArray home;
    bool has;
  } cases[] = {
      {"", "/home/p", true},
      {"", "", false},
      {"", "/", false},
      {"", "/.", false},
      {"", "//", false},
      {"", "/home/..", false},
      {"", "relative/home", false},
      {"/c", "", true},
      {"c", "", false},
      {"/var/cache/p", "/", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HasCacheHome(c.xdgCacheHome, c.home), c.has)
        << c.xdgCacheHome.constData() << " | " << c.home.constData();
  }
}
