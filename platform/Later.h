#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <utility>

// Runs `call` on `object`'s thread once the current call is over, if the
// object still exists then: never from inside an engine notification, and
// never on a window that has gone meanwhile.
template <typename Call>
void Later(QObject* object, Call call) {
  if (!object) return;
  QPointer<QObject> guard(object);
  QMetaObject::invokeMethod(
      object,
      [guard, call = std::move(call)]() mutable {
        if (guard) call();
      },
      Qt::QueuedConnection);
}
