#pragma once

#include <QList>
#include <QtGlobal>

// Keeps the times (ms of a steady clock) that lie within `windowMs` before
// `nowMs`; older ones go, and so do ones ahead of `nowMs` (a clock that went
// back forgets them). The rate limits of a window count what is left.
inline void KeepRecent(QList<qint64>& timesMs, qint64 nowMs, qint64 windowMs) {
  timesMs.removeIf([nowMs, windowMs](qint64 t) { return t > nowMs || nowMs - t >= windowMs; });
}
