/*
 * Pure time checks that decide whether a page's navigation may reach the user's browser.
 */
#include "browser/HandOverRules.h"

#include "browser/RecentTimes.h"

bool FollowsUserInput(qint64 lastInputMs, qint64 lastHandOverMs, qint64 nowMs) {
  if (lastInputMs < 0 || lastInputMs > nowMs) return false;
  if (nowMs - lastInputMs > kUserGestureMs) return false;
  // Strictly later, so one input pays for one hand-over: input at 1000 with a hand-over at 1000
  // gives false, input at 1001 gives true.
  return lastHandOverMs < 0 || lastInputMs > lastHandOverMs;
}

bool HandOverBudgetLeft(QList<qint64>& recentMs, qint64 nowMs) {
  KeepRecent(recentMs, nowMs, kHandOverBudgetMs);
  return recentMs.size() < kHandOversPerMinute;
}

bool MayHandOver(bool userGesture, qint64 lastHandOverMs, qint64 nowMs) {
  if (!userGesture) return false;
  if (lastHandOverMs < 0) return true;
  // A clock that went back is read as "just now".
  return nowMs >= lastHandOverMs && nowMs - lastHandOverMs >= kHandOverIntervalMs;
}
