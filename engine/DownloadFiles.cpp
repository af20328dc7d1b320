#include "engine/DownloadFiles.h"

namespace {
constexpr qsizetype kMaxNameBytes = 255;  // a file name on common Linux file systems
// The engine's reason when the connection closed short of the announced
// length, after its own attempts to resume: the connection was lost.
constexpr int kContentLengthMismatch = 38;
}  // namespace

QString PartialDownloadName(const QString& name, quint32 id, int attempt) {
  // Hidden: the save dialog, open meanwhile, does not offer it as a choice.
  // Room is left for the engine's own suffix while it writes.
  constexpr qsizetype kEngineSuffixBytes = 9;
  // The download's own id in it: downloads started together never share a
  // name, so the engine never renames its file to one of its own making.
  const QString tail = attempt > 0 ? QStringLiteral("-%1.part").arg(attempt) : QStringLiteral(".part");
  const QString partial = QLatin1Char('.') + name + QStringLiteral(".%1").arg(id) + tail;
  if (!name.isEmpty() && partial.toUtf8().size() + kEngineSuffixBytes <= kMaxNameBytes) return partial;
  return QStringLiteral(".download-%1").arg(id) + tail;
}

DownloadFailure DownloadFailureOf(int interruptReason) {
  // Chromium's groups: 1-19 file, 20-29 network, 30-39 server.
  if (interruptReason == 3) return DownloadFailure::DiskFull;
  if (interruptReason == 2) return DownloadFailure::NoPermission;
  if (interruptReason >= 1 && interruptReason < 20) return DownloadFailure::FileError;
  if ((interruptReason >= 20 && interruptReason < 30) || interruptReason == kContentLengthMismatch)
    return DownloadFailure::Network;
  if (interruptReason >= 30 && interruptReason < 40) return DownloadFailure::Server;
  return DownloadFailure::Other;
}
