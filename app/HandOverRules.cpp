/*
 * Makes the hand-over's two decisions, which window to raise and when a request is complete, from
 * plain values alone.
 */
#include "app/HandOverRules.h"

int WindowToRaise(const QList<TopWindow>& windows) {
  int portal = -1;
  int game = -1;
  for (int i = 0; i < windows.size(); ++i) {
    const TopWindow& w = windows.at(i);
    if (w.kind == TopWindowKind::Game && w.visible) game = i;
    if (w.kind == TopWindowKind::Portal && portal < 0) portal = i;
  }
  return game >= 0 ? game : portal;
}

bool HandOverLineDone(const QByteArray& received, bool* raise) {
  *raise = false;
  // "raise\nx" ends here but is refused, as the whole buffer is compared.
  const qsizetype end = received.indexOf('\n');
  if (end < 0) return received.size() >= kMaxHandOverLine;
  *raise = received == QByteArray(kRaiseRequest);
  return true;
}
