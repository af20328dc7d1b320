#pragma once

#include <QString>
#include <QtGlobal>

inline const QString kHandOverRefusedTrace =
    QStringLiteral("VexaClient: refused to hand an address to the system browser without the user's click\n");

// The user's own input (a click or key in the window, never an event a page
// makes up) lets one navigation after it count as the user's for this long.
inline constexpr qint64 kUserGestureMs = 5000;
// At most one address per window goes to the user's browser in this time.
inline constexpr qint64 kHandOverIntervalMs = 2000;

// Times are milliseconds of a steady clock; < 0 means never.
// The navigation follows the user's input: recent, and not already spent
// on an earlier hand-over.
bool FollowsUserInput(qint64 lastInputMs, qint64 lastHandOverMs, qint64 nowMs);

// A page's navigation may leave for the user's browser.
bool MayHandOver(bool userGesture, qint64 lastHandOverMs, qint64 nowMs);
