/*
 * Computes the opening rectangle of the developer tools window from a screen's work area.
 */
#include "engine/DevToolsWindow.h"

QRect DevToolsWindowRect(const QRect& workArea) {
  const QSize least(800, 500);
  if (workArea.width() <= 0 || workArea.height() <= 0) return QRect(workArea.topLeft(), least);
  // 64-bit: a hostile screen size must not overflow the two thirds.
  const auto third = [](int n) { return static_cast<int>(static_cast<qint64>(n) * 2 / 3); };
  // The bound comes last, so a small screen wins over the minimum: 1920x1080 gives 1280x720,
  // 900x600 gives 800x500, and 700x400 stays 700x400.
  const QSize size =
      QSize(third(workArea.width()), third(workArea.height())).expandedTo(least).boundedTo(workArea.size());
  return QRect(QPoint(workArea.left() + (workArea.width() - size.width()) / 2,
                      workArea.top() + (workArea.height() - size.height()) / 2),
               size);
}
