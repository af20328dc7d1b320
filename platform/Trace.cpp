#include "platform/Trace.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace {
std::mutex& SinkLock() {
  static std::mutex m;
  return m;
}
std::function<void(const QString&)>& Sink() {
  static std::function<void(const QString&)> sink;
  return sink;
}

void WriteWhole(const QByteArray& bytes) {
  // One write keeps a trace whole when several processes share stderr;
  // a short write (pipe full) only continues the same trace.
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, p, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += n;
    left -= n;
  }
}
}  // namespace

void Trace(const QString& text) {
  std::function<void(const QString&)> sink;
  {
    std::lock_guard<std::mutex> lock(SinkLock());
    sink = Sink();
  }
  if (sink) {
    sink(text);
    return;
  }
  WriteWhole(text.toUtf8());
}

void SetTraceSink(std::function<void(const QString&)> sink) {
  std::lock_guard<std::mutex> lock(SinkLock());
  Sink() = std::move(sink);
}
