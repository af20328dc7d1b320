#pragma once

#include <QRect>
#include <QString>

#include "engine/BrowserClient.h"

inline constexpr int kMenuReload = 0;
inline constexpr int kMenuDevTools = 1;
inline constexpr int kKeyF5 = 0x74;
inline constexpr int kKeyF12 = 0x7B;

// A non-empty engine menu gets a separator, "刷新" and "开发者选项".
void AddBrowserMenuItems(MenuModel& model);

enum class BrowserAction { None, Reload, OpenDevTools };

BrowserAction MenuCommandAction(int commandId);
// Every raw key-down of F5 or F12 acts, modifiers ignored; nothing else does.
BrowserAction KeyAction(const KeyEvent& event);

// Where the developer tools open on a screen with this work area: two thirds
// of it, at least 800x500 where it is that large, never beyond it, centred.
QRect DevToolsWindowRect(const QRect& workArea);
