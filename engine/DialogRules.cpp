/*
 * Limits runs of page boxes by time: Admit judges each request, and Closed must follow an admitted
 * box, since a run is measured from that moment.
 */
#include "engine/DialogRules.h"

bool DialogGate::Admit(qint64 nowMs) {
  // A clock that went back counts as quiet.
  const bool quiet = m_lastAskedMs >= 0 && (nowMs < m_lastAskedMs || nowMs - m_lastAskedMs >= kDialogQuietMs);
  // Refused requests count too, so a page that keeps asking stays silenced.
  m_lastAskedMs = nowMs;
  if (m_silenced) {
    if (!quiet) return false;
    m_silenced = false;
    m_lastClosedMs = -1;
  }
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
