#pragma once

#include <QtGlobal>

// A renderer that has not answered a question sent with the user's reload
// within this time is stuck (an endless script loop, say).
inline constexpr int kReloadAnswerMs = 3000;

// Whether to end the page's renderer process once that time has passed.
// A renderer that is a thread of this process (a single-process run) is
// never ended: that would end the launcher.
bool ShouldEndStuckRenderer(bool answered, qint64 rendererPid, qint64 ownPid);

// After the main loop has ended, the normal shutdown gets this long; then
// the process ends whatever the engine's threads are doing.
inline constexpr int kShutdownGraceMs = 3000;
