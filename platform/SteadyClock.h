#pragma once

#include <QtGlobal>
#include <chrono>

// Milliseconds of a clock that never jumps with the wall clock.
inline qint64 SteadyClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
