#pragma once

#include <QRect>
#include <QString>

#include "engine/BrowserClient.h"

inline constexpr int kMenuReload = 0;
inline constexpr int kMenuDevTools = 1;
inline constexpr int kKeyEscape = 0x1B;
inline constexpr int kKeyF5 = 0x74;
inline constexpr int kKeyF12 = 0x7B;
inline constexpr int kKey0 = 0x30;
inline constexpr int kKeyNumpad0 = 0x60;
inline constexpr int kKeyAdd = 0x6B;       // the keypad's +
inline constexpr int kKeySubtract = 0x6D;  // the keypad's -
inline constexpr int kKeyOemPlus = 0xBB;   // = and + on the main keys
inline constexpr int kKeyOemMinus = 0xBD;
// The key event's modifiers are the toolkit's.
inline constexpr int kModifierControl = 0x04000000;

// A non-empty engine menu gets a separator, "刷新" and "开发者选项".
void AddBrowserMenuItems(MenuModel& model);

enum class BrowserAction { None, Reload, OpenDevTools, ExitFullscreen, ZoomIn, ZoomOut, ZoomReset };

BrowserAction MenuCommandAction(int commandId);
// Every raw key-down of F5, F12 or Esc acts, modifiers ignored; with Ctrl
// held, = or +, - and 0 zoom in, out and back to 100 %, as in a web browser.
// Nothing else acts.
BrowserAction KeyAction(const KeyEvent& event);

// The zoom a zoom key goes to from `current`: the next of a web browser's
// steps (25 % to 500 %) up or down, or 1 for ZoomReset; `current` where
// there is no step further.
double ZoomFactorAfter(BrowserAction action, double current);

enum class BrowserRole { Portal, Game };

// Which window lets its page take the screen or the pointer: only the game
// window's own page; the portal, pop-ups and developer tools never.
bool GrantsPageFeature(BrowserRole role, PageFeature feature, bool popup);
