/*
 * Decides from elapsed time whether a crashed page is reloaded automatically.
 */
#include "browser/RecoveryRules.h"

bool ShouldReloadAfterCrash(bool abnormal, qint64 nowMs, qint64 lastAutoReloadMs) {
  if (!abnormal) return false;
  return lastAutoReloadMs < 0 || nowMs - lastAutoReloadMs >= kCrashReloadWindowMs;
}
