/*
 * Checks the decisions taken while the program starts: whether a run is an engine subprocess,
 * which arguments go on to the engine, which display platform to ask for and which translations to
 * try. The tests pass plain values to free functions and compare the results, so the inputs stand
 * in tables rather than in the real environment. They share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/StartupRules.h"
#include "engine/CommandLine.h"
#include "qt_print.h"

namespace {

TEST(StartupRules, EngineSubprocessRunIsRecognisedByItsTypeSwitch) {
  struct Case {
    std::vector<const char*> argv;
    bool subprocess;
  };
  // The match is on the exact, case-sensitive prefix --type=, at any position after the program
  // name, and the value may be empty. In the last row a null entry comes before the switch, so the
  // scan has to step over it and go on.
  const std::vector<Case> cases = {
      {{"VexaClient"}, false},
      {{"VexaClient", "--type=renderer"}, true},
      {{"VexaClient", "--no-sandbox", "--type=zygote", "--foo"}, true},
      {{"VexaClient", "--type="}, true},
      {{"VexaClient", "--single-process"}, false},
      {{"VexaClient", "--typo=renderer", "-type=renderer", "type=renderer"}, false},
      {{"VexaClient", "--Type=renderer"}, false},
      // The program's own name is never read as a switch.
      {{"--type=renderer"}, false},
      {{"VexaClient", nullptr, "--type=gpu-process"}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsEngineSubprocessRun(static_cast<int>(c.argv.size()), c.argv.data()), c.subprocess)
        << (c.argv.size() > 1 && c.argv[1] ? c.argv[1] : c.argv[0]);
  }
}

TEST(StartupRules, DirectoryTraceIsEverythingBeforeTheLastSeparator) {
  struct Case {
    const char* path;
    const char* expected;
  };
  // A trailing separator ends the directory, so /opt/vexa/bin/ keeps bin and loses only the slash.
  // The backslash is an ordinary character here and survives the cut.
  const std::vector<Case> cases = {
      {"/opt/vexa/bin/VexaClient", "/opt/vexa/bin"},
      {"/opt/vexa/bin/", "/opt/vexa/bin"},
      {"/VexaClient", ""},
      {"VexaClient", ""},
      {"", ""},
      {"/a b/c\\d/VexaClient", "/a b/c\\d"},
      {"/游戏/VexaClient", "/游戏"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirectoryTraceText(QString::fromUtf8(c.path)), QString::fromUtf8(c.expected)) << c.path;
  }
}

TEST(StartupRules, EngineSwitchesAreTheDoubleDashWordsAfterTheProgramName) {
  const QStringList arguments = {QStringLiteral("--program-name-is-skipped"),
                                 QStringLiteral("--single-process"),
                                 QStringLiteral("plain"),
                                 QStringLiteral("-x"),
                                 QStringLiteral("--"),
                                 QStringLiteral("--webEngineArgs"),
                                 QStringLiteral("--host-resolver-rules=MAP a.test 127.0.0.1"),
                                 QStringLiteral("--flag=\"quoted\"")};
  // Order and text must both survive: a value with a space stays one entry and quotes are not
  // stripped. A bare -- and --webEngineArgs are left out although they start with two dashes.
  EXPECT_EQ(EngineSwitchesFromArguments(arguments),
            (QStringList{QStringLiteral("--single-process"),
                         QStringLiteral("--host-resolver-rules=MAP a.test 127.0.0.1"),
                         QStringLiteral("--flag=\"quoted\"")}));
  EXPECT_TRUE(EngineSwitchesFromArguments({}).isEmpty());
  EXPECT_TRUE(EngineSwitchesFromArguments({QStringLiteral("VexaClient")}).isEmpty());
}

TEST(StartupRules, AWaylandSessionRunsThroughXWaylandWhereItIsThere) {
  struct Case {
    const char* chosen;
    const char* wayland;
    const char* display;
    const char* platform;  // "" leaves the toolkit's choice
  };
  // With both displays set, xcb comes first and wayland stays as the fallback; with wayland-0
  // alone the order is reversed.
  const Case cases[] = {
      {"", "", ":0", ""},                      // X11 session
      {"", "wayland-0", ":0", "xcb;wayland"},  // Wayland with XWayland
      {"", "wayland-0", "", "wayland;xcb"},    // Wayland alone
      {"wayland", "wayland-0", ":0", ""},      // the user's choice stands
      {"offscreen", "", "", ""},
      {"", "", "", ""},  // nothing there: the toolkit says so
  };
  for (const Case& c : cases)
    EXPECT_EQ(PreferredPlatform(c.chosen, c.wayland, c.display), QByteArray(c.platform))
        << c.chosen << "|" << c.wayland << "|" << c.display;
}

TEST(StartupRules, ChineseUsersGetTheOtherScriptWhereTheirOwnIsMissing) {
  struct Case {
    const char* locale;
    QStringList names;
  };
  // The order is part of the result: zh_HK tries zh_TW before zh_CN, while zh_SG tries zh_CN
  // first.
  const Case cases[] = {
      {"zh_TW", {"zh_TW", "zh_CN"}}, {"zh_HK", {"zh_HK", "zh_TW", "zh_CN"}},
      {"zh_CN", {"zh_CN", "zh_TW"}}, {"zh_SG", {"zh_SG", "zh_CN", "zh_TW"}},
      {"de_DE", {"de_DE"}},          {"C", {"C"}},
  };
  for (const Case& c : cases) EXPECT_EQ(TranslationLocaleNames(QLatin1String(c.locale)), c.names) << c.locale;
}

}  // namespace
