#pragma once

#include <QtGlobal>

// A page's own boxes (alert, confirm, prompt): a page that opens one after
// another is silenced until the player presses a key or button in it, or it
// has asked for no box for a minute; reloading itself does not lift it. The
// user can always get past them to the window's buttons.
inline constexpr int kDialogsInARun = 3;
// A box opened this soon after the page's previous one closed continues a run.
inline constexpr qint64 kDialogRunGapMs = 3000;
inline constexpr qint64 kDialogQuietMs = 60000;

class DialogGate {
 public:
  // A box is about to open; false: it is suppressed and answered at once.
  bool Admit(qint64 nowMs);
  // The box that was admitted has closed.
  void Closed(qint64 nowMs);
  // The player pressed a key or button in the page: it starts afresh.
  void Reset();
  bool Silenced() const { return m_silenced; }

 private:
  int m_run = 0;
  qint64 m_lastClosedMs = -1;
  qint64 m_lastAskedMs = -1;
  bool m_silenced = false;
};
