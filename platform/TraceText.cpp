/*
 * Keeps a trace line within 255 characters by cutting its middle part first.
 */
#include "platform/TraceText.h"

namespace {
constexpr qsizetype kTraceBufferChars = 256;
}

QString BoundedTraceText(const QString& prefix, const QString& value, const QString& suffix) {
  // A prefix of 20 and a suffix of 5 leave 256 - 1 - 25 = 230 characters.
  const qsizetype room = kTraceBufferChars - 1 - prefix.size() - suffix.size();
  if (room < 0) return (prefix + suffix).left(kTraceBufferChars - 1);
  QString kept = value.left(room);
  // Never leave half of a surrogate pair behind.
  if (kept.size() < value.size() && !kept.isEmpty() && kept.back().isHighSurrogate()) kept.chop(1);
  return prefix + kept + suffix;
}
