#pragma once

#include <functional>

// SIGTERM, SIGINT and SIGHUP (logging out, shutting down, closing the
// terminal) end the run the way a confirmed close does: `quit` runs on the
// window thread, so the engine can still write its stores on the way out. A
// second signal ends the process at once. Only for the browser process.
void InstallExitSignals(std::function<void()> quit);
