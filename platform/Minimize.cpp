/*
 * Minimises a window, then looks once, kMinimizeHonouredMs later, whether it is still exposed on
 * screen.
 */
#include "platform/Minimize.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

void MinimizeWindow(QWidget* window) {
  if (!window) return;
  window->showMinimized();
  QPointer<QWidget> guard(window);
  QTimer::singleShot(kMinimizeHonouredMs, window, [guard] {
    if (!guard || !guard->isMinimized()) return;
    const QWindow* handle = guard->windowHandle();
    // Only the minimised bit is cleared, so a maximised window stays maximised.
    if (handle && handle->isExposed()) guard->setWindowState(guard->windowState() & ~Qt::WindowMinimized);
  });
}
