#pragma once

class QWidget;

// Asks the window manager to minimise `window`. Where none carries it out
// (no window manager), the window stays on screen; it then goes back to its
// normal state, since the engine stops drawing and serving the page of a
// window it takes for minimised.
void MinimizeWindow(QWidget* window);

// How long a window manager has to take a minimised window off the screen.
inline constexpr int kMinimizeHonouredMs = 1000;
