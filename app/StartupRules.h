#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A run the engine started as one of its helper processes.
bool IsEngineSubprocessRun(int argc, const char* const* argv);

// The executable's folder as the start-up trace shows it: everything before
// the last separator, no trailing separator; empty when there is none.
QString DirectoryTraceText(const QString& executablePath);

// Whether the engine's views draw without GL: only when the toolkit's GL
// integration (QT_XCB_GL_INTEGRATION) was turned off by whoever started us.
// Otherwise GL stays on, also without a GPU (Mesa's software driver), as
// WebGL games need it.
bool UsesSoftwareScene(const QByteArray& chosenIntegration);

// Whether the toolkit's own caches (its GL shader cache) have a folder to go
// to: an absolute XDG_CACHE_HOME, or an absolute home folder other than the
// root. Without one the toolkit would make ".cache" at the root.
bool HasCacheHome(const QByteArray& xdgCacheHome, const QByteArray& home);

// The toolkit's platform for this run, or empty to leave the toolkit's own
// choice. The user's choice (QT_QPA_PLATFORM) stands. In a Wayland session
// with XWayland (DISPLAY set) the X11 platform: the portal's place at the
// screen's corner and the game window over the work area need a platform
// that lets a program place its windows. Wayland alone: Wayland. Each
// choice has the other platform behind it.
QByteArray PreferredPlatform(const QByteArray& chosen, const QByteArray& waylandDisplay,
                             const QByteArray& display);

// The locale names whose translations serve a user of `localeName` (as
// "zh_TW"), best first: the locale's own, then for Chinese the other script,
// where Debian ships a domain (the engine's) in one script only.
QStringList TranslationLocaleNames(const QString& localeName);
