/*
 * Checks how engine switches are stored, written as one flag string and read back. CommandLine
 * keeps switches in order, RenderSwitch turns one into a word, JoinEngineFlags quotes words into a
 * string and SplitEngineFlags undoes that. MergeEngineFlags puts the three sources of flags
 * together, and the last two tests add a switch or a feature to a finished string. The rule
 * running through all of it is that a value stays inside its own word, whatever blanks or quotes
 * it holds.
 */
#include <gtest/gtest.h>

#include "engine/CommandLine.h"
#include "qt_print.h"

namespace {

// The name is stored exactly as given, and the dashes are set aside only for the comparison. Just
// the full "--" counts, so a single dash does not match, and neither does a part of a name,
// another case or an empty name.
TEST(CommandLine, KeepsNamesAsAppendedAndFindsThemWithOrWithoutDashes) {
  CommandLine cl;
  cl.AppendSwitch(QStringLiteral("--enable-npapi"));
  cl.AppendSwitch(QStringLiteral("no-proxy-server"));
  // A null QString is passed on purpose: hasValue must come from the method called and not from
  // the text, because it decides between "--x=" and "--x" when the switch is rendered.
  cl.AppendSwitchWithValue(QStringLiteral("ppapi-flash-version"), QString());
  ASSERT_EQ(cl.Switches().size(), 3u);
  EXPECT_EQ(cl.Switches()[0].name, QStringLiteral("--enable-npapi"));
  EXPECT_EQ(cl.Switches()[1].name, QStringLiteral("no-proxy-server"));
  EXPECT_FALSE(cl.Switches()[1].hasValue);
  EXPECT_TRUE(cl.Switches()[2].hasValue);  // an empty value is still a value

  for (const char* name :
       {"enable-npapi", "--enable-npapi", "no-proxy-server", "--no-proxy-server", "ppapi-flash-version"}) {
    EXPECT_TRUE(cl.HasSwitch(QString::fromUtf8(name))) << name;
  }
  for (const char* name : {"enable", "npapi", "-enable-npapi", "NO-PROXY-SERVER", ""}) {
    EXPECT_FALSE(cl.HasSwitch(QString::fromUtf8(name))) << name;
  }
}

// Rendering does no quoting: "a b.dll" comes out with its bare blank. The result is therefore one
// word for JoinEngineFlags, not text that can be put into a flag string directly.
TEST(CommandLine, RenderSwitchAddsTheDashesOnce) {
  struct Case {
    CommandLine::Switch sw;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {{QStringLiteral("no-proxy-server"), QString(), false}, "--no-proxy-server"},
      {{QStringLiteral("--enable-npapi"), QString(), false}, "--enable-npapi"},
      {{QStringLiteral("--device-scale-factor"), QStringLiteral("1"), true}, "--device-scale-factor=1"},
      {{QStringLiteral("ppapi-flash-path"), QStringLiteral("a b.dll"), true}, "--ppapi-flash-path=a b.dll"},
      {{QStringLiteral("x"), QString(), true}, "--x="},
      {{QStringLiteral("x"), QStringLiteral("ignored"), false}, "--x"},
  };
  for (const Case& c : cases) EXPECT_EQ(RenderSwitch(c.sw), QString::fromUtf8(c.expected));
}

// Quotes only switch grouping on and off and are dropped from the word. They do not end it, so
// text touching a closing quote still belongs to the same word, as the x does in "--r=MAP a bx".
TEST(EngineFlags, SplitSeparatesOnBlanksAndGroupsQuotedText) {
  struct Case {
    QString flags;
    QStringList words;
  };
  const std::vector<Case> cases = {
      {QString(), {}},
      {QStringLiteral("   "), {}},
      {QStringLiteral("--a --b=1"), {QStringLiteral("--a"), QStringLiteral("--b=1")}},
      {QStringLiteral("  --a    --b  "), {QStringLiteral("--a"), QStringLiteral("--b")}},
      {QStringLiteral("\"--r=MAP a.test 127.0.0.1\" --c"),
       {QStringLiteral("--r=MAP a.test 127.0.0.1"), QStringLiteral("--c")}},
      {QStringLiteral("--r=\"MAP a b\"x --c"), {QStringLiteral("--r=MAP a bx"), QStringLiteral("--c")}},
      // An unclosed quote runs to the end.
      {QStringLiteral("--a \"--b --c"), {QStringLiteral("--a"), QStringLiteral("--b --c")}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitEngineFlags(c.flags), c.words) << c.flags.toStdString();
}

// Splitting must undo joining for words without a quote character. The cases hold what could break
// that: blanks at either end, a tab, text after a blank that looks like a switch, and a backslash,
// which is an ordinary character here and not an escape.
TEST(EngineFlags, JoinedWordsSplitBackIntoExactlyThoseWords) {
  const std::vector<QStringList> cases = {
      {},
      {QStringLiteral("--a")},
      {QStringLiteral("--a"), QStringLiteral("--b=1")},
      {QStringLiteral("--r=MAP a.test 127.0.0.1:18081"), QStringLiteral("--c")},
      {QStringLiteral("--v= leading and trailing ")},
      {QStringLiteral("--v=x --evil")},
      {QStringLiteral("--v=a\tb")},
      {QStringLiteral("--v=路径 带空格"), QStringLiteral("--w=\\")},
  };
  for (const QStringList& words : cases) {
    EXPECT_EQ(SplitEngineFlags(JoinEngineFlags(words)), words) << JoinEngineFlags(words).toStdString();
  }
  // The quotes go around the whole word and only where a blank calls for them, so "--a" stays
  // bare.
  EXPECT_EQ(JoinEngineFlags({QStringLiteral("--a"), QStringLiteral("--r=MAP a b")}),
            QStringLiteral("--a \"--r=MAP a b\""));
}

// A flag string has no escape for a quote, so a word containing one would be cut or regrouped when
// split again. Such a word is left out entirely, as is an empty one, while the words on either
// side stay.
TEST(EngineFlags, JoinDropsWordsThatCannotBeKeptWhole) {
  const QStringList words = {QStringLiteral("--keep"), QStringLiteral("--v=a\"b"),
                             QStringLiteral("--v=\" --evil \""), QString(), QStringLiteral("--also")};
  EXPECT_EQ(JoinEngineFlags(words), QStringLiteral("--keep --also"));
}

// The three sources arrive in different forms: a string still to be split, a list of whole words,
// and switches still to be rendered. Their order matters wherever the engine reads the last of
// several switches with one name, as the feature test below expects for its list.
TEST(EngineFlags, MergeKeepsEnvironmentThenArgumentsThenProgramSwitches) {
  CommandLine program;
  program.AppendSwitchWithValue(QStringLiteral("--device-scale-factor"), QStringLiteral("1"));
  program.AppendSwitch(QStringLiteral("no-proxy-server"));
  program.AppendSwitchWithValue(QStringLiteral("ppapi-flash-path"), QStringLiteral("my plugin.dll"));
  const QString merged = MergeEngineFlags(QStringLiteral("--disable-gpu \"--r=MAP a.test 127.0.0.1\""),
                                          {QStringLiteral("--single-process")}, program);
  // Compared after splitting, so the test fixes the words and their order but not how they are
  // quoted.
  EXPECT_EQ(
      SplitEngineFlags(merged),
      (QStringList{QStringLiteral("--disable-gpu"), QStringLiteral("--r=MAP a.test 127.0.0.1"),
                   QStringLiteral("--single-process"), QStringLiteral("--device-scale-factor=1"),
                   QStringLiteral("--no-proxy-server"), QStringLiteral("--ppapi-flash-path=my plugin.dll")}));
  EXPECT_EQ(MergeEngineFlags(QString(), {}, CommandLine()), QString());
}

// Each value goes in by two ways, as a program switch and as a command line argument, since they
// pass through different steps before they are joined.
TEST(EngineFlags, HostileValuesNeverBecomeSwitchesOfTheirOwn) {
  const QStringList hostile = {
      QStringLiteral("--v=x --single-process"), QStringLiteral("--v=x\" --single-process"),
      QStringLiteral("--v=\"\" --single-process \"\""), QStringLiteral("--v=x\t--single-process")};
  for (const QString& value : hostile) {
    CommandLine program;
    // mid(4) takes off the leading "--v=" and leaves the bare value, for example "x
    // --single-process".
    program.AppendSwitchWithValue(QStringLiteral("--user-agent"), value.mid(4));
    const QString fromProgram = MergeEngineFlags(QString(), {}, program);
    const QString fromArguments = MergeEngineFlags(QString(), {value}, CommandLine());
    EXPECT_FALSE(FlagsHaveSwitch(fromProgram, QStringLiteral("single-process"))) << fromProgram.toStdString();
    EXPECT_FALSE(FlagsHaveSwitch(fromArguments, QStringLiteral("single-process")))
        << fromArguments.toStdString();
    // One word means the value was quoted whole, none means it was dropped for the quote inside
    // it. Two or more would mean that part of the value had become a word of its own.
    EXPECT_LE(SplitEngineFlags(fromProgram).size(), 1);
    EXPECT_LE(SplitEngineFlags(fromArguments).size(), 1);
  }
}

// The string is split before names are compared, so the "--x" inside the quoted value is not seen
// as a switch. A word needs its dashes to count, which rules out "plain", and its name ends at the
// "=", which lets "r" match "--r=1".
TEST(EngineFlags, FlagsHaveSwitchMatchesWholeSwitchNames) {
  const QString flags = QStringLiteral("--single-process --r=1 \"--host-rules=MAP --x y\" plain");
  struct Case {
    const char* name;
    bool found;
  };
  const std::vector<Case> cases = {
      {"single-process", true},
      {"--single-process", true},
      {"r", true},
      {"host-rules", true},
      {"single", false},
      {"x", false},
      {"plain", false},
      {"host", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FlagsHaveSwitch(flags, QString::fromUtf8(c.name)), c.found) << c.name;
}

// Two loopback origins are added for the port, unless the port is 0 or above 65535, or a switch of
// that name is already there. In the last row the name stands inside another switch's value, so
// the origins are still added. That row also loses its quotes, because the string is split and
// joined again and the word has no blank.
TEST(EngineFlags, TheDebuggingEndpointTakesNoWebPageOrigin) {
  struct Case {
    const char* name;
    const char* flags;
    int port;
    const char* expected;
  };
  const Case cases[] = {
      {"endpoint on", "--disable-gpu", 9229,
       "--disable-gpu --remote-allow-origins=http://127.0.0.1:9229,http://localhost:9229"},
      {"no endpoint", "--disable-gpu", 0, "--disable-gpu"},
      {"no such port", "", 70000, ""},
      {"the user's own choice stays", "--remote-allow-origins=* --x", 9229, "--remote-allow-origins=* --x"},
      {"a value that only mentions it", "\"--user-agent=--remote-allow-origins=*\"", 8088,
       "--user-agent=--remote-allow-origins=* "
       "--remote-allow-origins=http://127.0.0.1:8088,http://localhost:8088"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WithDebugEndpointOrigins(QString::fromUtf8(c.flags), c.port), QString::fromUtf8(c.expected))
        << c.name;
}

// The feature is added to the last --enable-features switch, or a new switch is put at the end if
// there is none. With lists A and B only the second becomes
// "B,BlockInsecurePrivateNetworkRequests". A feature already named in an enabling or a disabling
// list leaves the flags as they were, so the user's choice wins.
TEST(EngineFlags, AFeatureJoinsTheListTheEngineReads) {
  const QString f = QStringLiteral("BlockInsecurePrivateNetworkRequests");
  struct Case {
    const char* name;
    const char* flags;
    const char* expected;
  };
  const Case cases[] = {
      {"no list yet", "--disable-gpu", "--disable-gpu --enable-features=BlockInsecurePrivateNetworkRequests"},
      {"the user's list keeps its features", "--enable-features=A,B --x",
       "--enable-features=A,B,BlockInsecurePrivateNetworkRequests --x"},
      {"the last list is the one read", "--enable-features=A --enable-features=B",
       "--enable-features=A --enable-features=B,BlockInsecurePrivateNetworkRequests"},
      {"already on", "--enable-features=BlockInsecurePrivateNetworkRequests",
       "--enable-features=BlockInsecurePrivateNetworkRequests"},
      {"switched off by the user", "--disable-features=X,BlockInsecurePrivateNetworkRequests",
       "--disable-features=X,BlockInsecurePrivateNetworkRequests"},
      {"a value that only mentions it", "--user-agent=--enable-features=A",
       "--user-agent=--enable-features=A --enable-features=BlockInsecurePrivateNetworkRequests"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WithEngineFeature(QString::fromUtf8(c.flags), f), QString::fromUtf8(c.expected)) << c.name;
}

}  // namespace
