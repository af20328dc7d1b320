/*
 * Picks out an unanswering renderer that has its own process.
 */
#include "engine/HangRules.h"

bool ShouldEndStuckRenderer(bool answered, qint64 rendererPid, qint64 ownPid) {
  return !answered && rendererPid > 0 && rendererPid != ownPid;
}
