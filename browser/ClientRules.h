#pragma once

#include <QRect>
#include <QString>

#include "engine/BrowserClient.h"

inline constexpr int kMenuReload = 0;
inline constexpr int kMenuDevTools = 1;
inline constexpr int kKeyEscape = 0x1B;
inline constexpr int kKeyF5 = 0x74;
inline constexpr int kKeyF12 = 0x7B;

// A non-empty engine menu gets a separator, "刷新" and "开发者选项".
void AddBrowserMenuItems(MenuModel& model);

enum class BrowserAction { None, Reload, OpenDevTools, ExitFullscreen };

BrowserAction MenuCommandAction(int commandId);
// Every raw key-down of F5, F12 or Esc acts, modifiers ignored; nothing else does.
BrowserAction KeyAction(const KeyEvent& event);

enum class BrowserRole { Portal, Game };

// Which window lets its page take the screen or the pointer: only the game
// window's own page; the portal, pop-ups and developer tools never.
bool GrantsPageFeature(BrowserRole role, PageFeature feature, bool popup);
