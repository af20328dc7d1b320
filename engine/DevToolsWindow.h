#pragma once

#include <QRect>

// Where the developer tools open on a screen with this work area: two thirds
// of it, at least 800x500 where it is that large, never beyond it, centred.
QRect DevToolsWindowRect(const QRect& workArea);
