#pragma once

// Game windows a page may have open at once; a hidden portal page asking
// for more (a script in a loop) is ignored beyond this.
inline constexpr int kMaxGameWindows = 4;
bool MayOpenGameWindow(int openGameWindows);

// How long the pointer rests on a game link before a game window is made
// ahead of time: a click that comes with the pointer (a tap) opens its
// window the usual way instead of waiting behind a spare it could not use yet.
inline constexpr int kSpareGameDelayMs = 50;
// How long that window waits after the pointer has left the game links
// before it is released.
inline constexpr int kSpareGameLingerMs = 20000;

// Whether to make a game window ahead of time now: only the first game
// window, from a portal on screen, at most one; a single-process run has no
// renderer to start ahead of time.
bool MakesSpareGameWindow(bool haveSpare, bool portalVisible, int liveGameWindows, bool singleProcess);
