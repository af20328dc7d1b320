#pragma once

#include <QtGlobal>

// A page's own boxes (alert, confirm, prompt): a page that opens one after
// another is silenced until it navigates, so the user can always get past
// them to the window's buttons.
inline constexpr int kDialogsInARun = 3;
// A box opened this soon after the page's previous one closed continues a run.
inline constexpr qint64 kDialogRunGapMs = 3000;

class DialogGate {
 public:
  // A box is about to open; false: it is suppressed and answered at once.
  bool Admit(qint64 nowMs);
  // The box that was admitted has closed.
  void Closed(qint64 nowMs);
  // The page has navigated: it starts afresh.
  void Reset();
  bool Silenced() const { return m_silenced; }

 private:
  int m_run = 0;
  qint64 m_lastClosedMs = -1;
  bool m_silenced = false;
};
