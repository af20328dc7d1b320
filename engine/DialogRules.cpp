#include "engine/DialogRules.h"

bool DialogGate::Admit(qint64 nowMs) {
  if (m_silenced) return false;
  const bool continues =
      m_lastClosedMs >= 0 && nowMs >= m_lastClosedMs && nowMs - m_lastClosedMs <= kDialogRunGapMs;
  if (!continues) {
    m_run = 1;
    return true;
  }
  if (m_run >= kDialogsInARun) {
    m_silenced = true;
    return false;
  }
  ++m_run;
  return true;
}

void DialogGate::Closed(qint64 nowMs) { m_lastClosedMs = nowMs; }

void DialogGate::Reset() { *this = DialogGate(); }
