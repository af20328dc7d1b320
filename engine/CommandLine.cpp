/*
 * Builds and edits the flags text that is handed to the browser engine. Switches appended to a
 * CommandLine keep their order and are rendered as words, then merged after the environment's
 * flags and the program's own arguments. The functions that change a text split it into words,
 * edit the list and join it again, so quoting is handled only by SplitEngineFlags and
 * JoinEngineFlags.
 */
#include "engine/CommandLine.h"

namespace {
QString BareName(const QString& name) { return name.startsWith(QLatin1String("--")) ? name.mid(2) : name; }
}  // namespace

void CommandLine::AppendSwitch(const QString& name) { m_switches.push_back({name, QString(), false}); }

void CommandLine::AppendSwitchWithValue(const QString& name, const QString& value) {
  m_switches.push_back({name, value, true});
}

bool CommandLine::HasSwitch(const QString& name) const {
  for (const Switch& s : m_switches) {
    if (BareName(s.name) == BareName(name)) return true;
  }
  return false;
}

QString RenderSwitch(const CommandLine::Switch& sw) {
  QString text = QStringLiteral("--") + BareName(sw.name);
  if (sw.hasValue) text += QLatin1Char('=') + sw.value;
  return text;
}

QStringList SplitEngineFlags(const QString& flags) {
  QStringList words;
  QString current;
  // A quote opens a word even before any character arrives, so "" yields an empty word, while a
  // run of spaces yields none. For example, --a="x y" becomes the one word --a=x y.
  bool inQuotes = false;
  bool inWord = false;
  for (const QChar c : flags) {
    if (c == QLatin1Char('"')) {
      inQuotes = !inQuotes;
      inWord = true;
    } else if (!inQuotes && c == QLatin1Char(' ')) {
      if (inWord) words << current;
      current.clear();
      inWord = false;
    } else {
      current += c;
      inWord = true;
    }
  }
  if (inWord) words << current;
  return words;
}

QString JoinEngineFlags(const QStringList& words) {
  QStringList out;
  for (const QString& w : words) {
    // Empty words go too, so a "" in the input does not survive a split and join.
    if (w.isEmpty() || w.contains(QLatin1Char('"'))) continue;
    out << (w.contains(QLatin1Char(' ')) ? QLatin1Char('"') + w + QLatin1Char('"') : w);
  }
  return out.join(QLatin1Char(' '));
}

QString MergeEngineFlags(const QString& environmentFlags, const QStringList& argumentSwitches,
                         const CommandLine& programSwitches) {
  QStringList words = SplitEngineFlags(environmentFlags);
  words += argumentSwitches;
  // Nothing is deduplicated: a switch given in two places appears twice, the program's one last.
  for (const CommandLine::Switch& s : programSwitches.Switches()) words << RenderSwitch(s);
  return JoinEngineFlags(words);
}

bool FlagsHaveSwitch(const QString& flags, const QString& name) {
  const QString bare = QStringLiteral("--") + BareName(name);
  for (const QString& w : SplitEngineFlags(flags)) {
    // The "=" keeps a longer name from matching: asking for "remote-allow" does not find
    // "remote-allow-origins".
    if (w == bare || w.startsWith(bare + QLatin1Char('='))) return true;
  }
  return false;
}

QString WithDebugEndpointOrigins(const QString& flags, int port) {
  const QString name = QStringLiteral("remote-allow-origins");
  if (port <= 0 || port > 65535 || FlagsHaveSwitch(flags, name)) return flags;
  const QString own = QStringLiteral("http://127.0.0.1:%1,http://localhost:%1").arg(port);
  return JoinEngineFlags(SplitEngineFlags(flags) << RenderSwitch({name, own, true}));
}

QString WithEngineFeature(const QString& flags, const QString& feature) {
  const QString enable = QStringLiteral("--enable-features=");
  const QString disable = QStringLiteral("--disable-features=");
  QStringList words = SplitEngineFlags(flags);
  qsizetype list = -1;
  for (qsizetype i = 0; i < words.size(); ++i) {
    // A disable list that names the feature wins wherever it stands, even after an enable list, so
    // the whole text is scanned before anything changes.
    if (words[i].startsWith(disable) &&
        words[i].mid(disable.size()).split(QLatin1Char(',')).contains(feature))
      return flags;
    // Overwritten on each match, so it ends at the last enable list. Adding C to
    // --enable-features=A,B gives --enable-features=A,B,C.
    if (words[i].startsWith(enable)) list = i;
  }
  if (list < 0) return JoinEngineFlags(words << enable + feature);
  QStringList features = words[list].mid(enable.size()).split(QLatin1Char(','), Qt::SkipEmptyParts);
  if (features.contains(feature)) return flags;
  words[list] = enable + (features << feature).join(QLatin1Char(','));
  return JoinEngineFlags(words);
}

QStringList EngineSwitchesFromArguments(const QStringList& arguments) {
  QStringList switches;
  // Starts at 1 because argument 0 is the program itself.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments.at(i);
    if (a == QLatin1String("--webEngineArgs")) continue;
    if (a.startsWith(QLatin1String("--")) && a.size() > 2) switches << a;
  }
  return switches;
}
