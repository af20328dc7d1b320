// The engine flags text: what the program joins splits back, as the engine
// reads it, into exactly the words it kept, so no value can smuggle in a
// switch of its own.
#include "FuzzSupport.h"
#include "engine/CommandLine.h"

namespace {

bool Keepable(const QString& w) { return !w.isEmpty() && !w.contains(QLatin1Char('"')); }

QStringList Kept(const QStringList& words) {
  QStringList out;
  for (const QString& w : words)
    if (Keepable(w)) out << w;
  return out;
}

std::string ShowList(const QStringList& l) {
  std::string out = "[";
  for (const QString& w : l) out += fuzz::Show(w) + " ";
  return out + "]";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Pieces of build settings, hosts and switch syntax.
  static const std::vector<QString> tokens = {QStringLiteral("--"),
                                              QStringLiteral("-"),
                                              QStringLiteral("="),
                                              QStringLiteral("\""),
                                              QStringLiteral(" "),
                                              QStringLiteral("\t"),
                                              QStringLiteral("\n"),
                                              QStringLiteral("\u3000"),
                                              QStringLiteral("\u00a0"),
                                              QStringLiteral("\\"),
                                              QStringLiteral("'"),
                                              QStringLiteral("disable-gpu"),
                                              QStringLiteral("single-process"),
                                              QStringLiteral("host-resolver-rules"),
                                              QStringLiteral("MAP www.orvlgame.test 127.0.0.1:18081"),
                                              QStringLiteral("remote-debugging-port"),
                                              QStringLiteral("8088"),
                                              QStringLiteral("--no-sandbox"),
                                              QStringLiteral("--disable-web-security"),
                                              QStringLiteral("C:\\Program Files\\x"),
                                              QStringLiteral("服")};
  FuzzedDataProvider p(data, size);
  const int argCount = p.ConsumeIntegralInRange<int>(0, 4);
  std::vector<bool> withValue(p.ConsumeIntegralInRange<size_t>(0, 6));
  for (size_t i = 0; i < withValue.size(); ++i) withValue[i] = p.ConsumeBool();
  // Raw input, one per line: the environment's flags, the argument switches,
  // then each program switch's name and, when it has one, its value.
  const QStringList texts = fuzz::Texts(p, 0, tokens, 8);
  qsizetype next = 0;
  const QString environment = texts.value(next++);
  QStringList argumentSwitches;
  for (int i = 0; i < argCount; ++i) argumentSwitches << texts.value(next++);
  CommandLine programSwitches;
  for (const bool v : withValue) {
    const QString name = texts.value(next++);
    if (v)
      programSwitches.AppendSwitchWithValue(name, texts.value(next++));
    else
      programSwitches.AppendSwitch(name);
  }

  // Joining alone: the kept words come back, in order.
  QStringList words = argumentSwitches;
  words << environment;
  const QString joined = JoinEngineFlags(words);
  FUZZ_CHECK(SplitEngineFlags(joined) == Kept(words),
             "words " + ShowList(words) + " joined " + fuzz::Show(joined));

  // Splitting is stable: a split text joins and splits to the same words.
  const QStringList envWords = SplitEngineFlags(environment);
  for (const QString& w : envWords) FUZZ_CHECK(!w.contains(QLatin1Char('"')), fuzz::Show(environment));
  FUZZ_CHECK(SplitEngineFlags(JoinEngineFlags(envWords)) == Kept(envWords), fuzz::Show(environment));

  QStringList expected = envWords;
  expected << argumentSwitches;
  for (const CommandLine::Switch& s : programSwitches.Switches()) {
    const QString rendered = RenderSwitch(s);
    const QString bare = s.name.startsWith(QLatin1String("--")) ? s.name.mid(2) : s.name;
    FUZZ_CHECK(
        rendered == QStringLiteral("--") + bare + (s.hasValue ? QLatin1Char('=') + s.value : QString()),
        fuzz::Show(rendered));
    expected << rendered;
  }
  expected = Kept(expected);
  const QString merged = MergeEngineFlags(environment, argumentSwitches, programSwitches);
  const QStringList read = SplitEngineFlags(merged);
  const std::string detail = "environment " + fuzz::Show(environment) + " arguments " +
                             ShowList(argumentSwitches) + " merged " + fuzz::Show(merged) + " read " +
                             ShowList(read);
  FUZZ_CHECK(read == expected, detail);

  // Every kept program switch is found by name, as one word.
  for (const CommandLine::Switch& s : programSwitches.Switches()) {
    const QString rendered = RenderSwitch(s);
    if (!Keepable(rendered)) continue;
    FUZZ_CHECK(read.contains(rendered), detail);
    FUZZ_CHECK(FlagsHaveSwitch(merged, s.name), detail + " switch " + fuzz::Show(s.name));
  }
  return 0;
}
