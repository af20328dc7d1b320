#pragma once

#include <QString>
#include <QStringList>

// A run the engine started as one of its helper processes.
bool IsEngineSubprocessRun(int argc, const char* const* argv);

// The executable's folder as the start-up trace shows it: everything before
// the last separator, no trailing separator; empty when there is none.
QString DirectoryTraceText(const QString& executablePath);

// The engine switches given on the program's own command line ("--name" or
// "--name=value"); everything else on it is not ours to read.
QStringList EngineSwitchesFromArguments(const QStringList& arguments);

// Whether the toolkit should skip its OpenGL integration: only when nothing
// chose one and the machine has no GPU render node, where GL would be
// software anyway and only cost start-up time and memory.
bool ShouldSkipGlIntegration(bool integrationChosen, bool hasRenderNode);
