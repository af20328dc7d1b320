/*
 * Yes-or-no rules for opening game windows, computed only from the counts and flags passed in.
 */
#include "game/GameWindowRules.h"

bool MayOpenGameWindow(int openGameWindows) { return openGameWindows < kMaxGameWindows; }

bool MakesSpareGameWindow(bool haveSpare, bool portalVisible, int liveGameWindows, bool singleProcess) {
  return !haveSpare && portalVisible && liveGameWindows == 0 && !singleProcess;
}
