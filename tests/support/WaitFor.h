#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace testsupport {

// Runs the event loop until `done` holds; false when `ms` pass first.
// Windows closed with deleteLater go as they would in the main loop.
inline bool WaitFor(const std::function<bool()>& done, int ms, int slice = 20) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, slice);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

}  // namespace testsupport
