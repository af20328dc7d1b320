#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

inline const QString kHandOverRefusedTrace =
    QStringLiteral("VexaClient: refused to hand an address to the system browser without the user's click\n");
inline const QString kHandOverBudgetTrace = QStringLiteral(
    "VexaClient: refused to hand an address to the system browser, this window's share is spent\n");

// The user's own input (a click or key in the window, never an event a page
// makes up) lets one navigation after it count as the user's for this long.
inline constexpr qint64 kUserGestureMs = 5000;
// At most one address per window goes to the user's browser in this time,
inline constexpr qint64 kHandOverIntervalMs = 2000;
// and at most this many in a minute: a page that navigates on every click
// of its canvas would otherwise send the player's browser an address each.
inline constexpr int kHandOversPerMinute = 3;
inline constexpr qint64 kHandOverBudgetMs = 60000;

// Times are milliseconds of a steady clock; < 0 means never.
// The navigation follows the user's input: recent, and not already spent
// on an earlier hand-over.
bool FollowsUserInput(qint64 lastInputMs, qint64 lastHandOverMs, qint64 nowMs);

// A page's navigation may leave for the user's browser.
bool MayHandOver(bool userGesture, qint64 lastHandOverMs, qint64 nowMs);

// The window's share: `recentMs` holds its hand-overs of the last minute
// (older ones and ones ahead of `nowMs` are dropped); true while fewer than
// kHandOversPerMinute remain.
bool HandOverBudgetLeft(QList<qint64>& recentMs, qint64 nowMs);
