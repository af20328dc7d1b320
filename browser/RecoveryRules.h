#pragma once

#include <QtGlobal>

// A page whose renderer died abnormally is reloaded once; when it dies again
// within this time of that reload it stays as it is until the user reloads.
inline constexpr qint64 kCrashReloadWindowMs = 10000;

// `lastAutoReloadMs` < 0: no automatic reload since the user's last reload.
bool ShouldReloadAfterCrash(bool abnormal, qint64 nowMs, qint64 lastAutoReloadMs);

// Game windows a page may have open at once; a hidden portal page asking
// for more (a script in a loop) is ignored beyond this.
inline constexpr int kMaxGameWindows = 4;
bool MayOpenGameWindow(int openGameWindows);
