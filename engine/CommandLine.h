#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The engine's command line while the program may still add switches.
class CommandLine {
 public:
  struct Switch {
    QString name;  // as appended: with or without the leading "--"
    QString value;
    bool hasValue = false;
  };

  void AppendSwitch(const QString& name);
  void AppendSwitchWithValue(const QString& name, const QString& value);
  bool HasSwitch(const QString& name) const;  // name without "--"
  const std::vector<Switch>& Switches() const { return m_switches; }

 private:
  std::vector<Switch> m_switches;
};

// "--name" or "--name=value" for one switch: a name without "--" gets it.
QString RenderSwitch(const CommandLine::Switch& sw);

// Splits an engine flags text the way the engine reads it: spaces separate
// words (other white space does not), double quotes group them.
QStringList SplitEngineFlags(const QString& flags);

// Joins words into one engine flags text that splits back into exactly those
// words; a word that cannot be kept whole (it holds a double quote) is dropped.
QString JoinEngineFlags(const QStringList& words);

// The one flags text handed to the engine: flags already in the environment,
// then the engine switches of the program's own command line, then the
// program's switches.
QString MergeEngineFlags(const QString& environmentFlags, const QStringList& argumentSwitches,
                         const CommandLine& programSwitches);

// The flags with the engine told which origins may open its debugging
// endpoint's web sockets: the endpoint's own pages only. Local tools send no
// origin; every web page sends its own. Left as the user gave it when the
// flags already name a choice; without it the engine would take any origin.
QString WithDebugEndpointOrigins(const QString& flags, int port);

// The flags with one more engine feature switched on, added to the list the
// engine reads (the last --enable-features) rather than a second list that
// would replace the user's. A feature the user switched off stays off.
QString WithEngineFeature(const QString& flags, const QString& feature);

// Whether a flags text asks for the given switch (name without "--").
bool FlagsHaveSwitch(const QString& flags, const QString& name);

// The engine switches given on the program's own command line ("--name" or
// "--name=value"); everything else on it is not ours to read.
QStringList EngineSwitchesFromArguments(const QStringList& arguments);
