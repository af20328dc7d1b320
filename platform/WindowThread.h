#pragma once

#include <QCoreApplication>
#include <QThread>

// Everything the engine reports comes on the toolkit's thread, the window
// thread; state touched only there needs no lock. Without an application
// object (unit tests) any thread is that thread.
inline bool OnWindowThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

// Checked in the sanitizer build, which runs the unit and integration tests.
#ifdef VEXA_CHECK_THREADS
#define VEXA_ASSERT_WINDOW_THREAD()                                                 \
  do {                                                                              \
    if (!OnWindowThread()) qFatal("%s: called off the window thread", Q_FUNC_INFO); \
  } while (false)
#else
#define VEXA_ASSERT_WINDOW_THREAD() \
  do {                              \
  } while (false)
#endif
