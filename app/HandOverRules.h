#pragma once

#include <QByteArray>
#include <QList>

// A second launcher on a profile asks the one that holds it to bring its
// window forward, over a local socket inside the private profile folder.

inline constexpr char kRaiseRequest[] = "raise\n";
inline constexpr char kRaisedAnswer[] = "raised\n";
// Anything longer than this is not a request.
inline constexpr int kMaxHandOverLine = 16;

enum class TopWindowKind { Portal, Game, Other };

struct TopWindow {
  TopWindowKind kind = TopWindowKind::Other;
  bool visible = false;
};

// The window to bring forward: the last visible game window, else the portal
// (shown again if it is hidden); -1 when there is no portal or game window.
int WindowToRaise(const QList<TopWindow>& windows);

// Whether the bytes read so far end a request: true and `*raise` set for the
// one known request; true and `*raise` false for anything else complete or
// too long; false while more may come.
bool HandOverLineDone(const QByteArray& received, bool* raise);
