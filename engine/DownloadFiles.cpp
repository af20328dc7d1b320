#include "engine/DownloadFiles.h"

namespace {
constexpr qsizetype kMaxNameBytes = 255;  // a file name on common Linux file systems
// The engine's reason when the connection closed short of the announced
// length, after its own attempts to resume: the connection was lost.
constexpr int kContentLengthMismatch = 38;

QString Megabytes(qint64 bytes) {
  if (bytes < 1024) return QStringLiteral("%1 B").arg(bytes);
  if (bytes < 1024 * 1024) return QStringLiteral("%1 KB").arg(static_cast<double>(bytes) / 1024.0, 0, 'f', 1);
  if (bytes < 1024LL * 1024 * 1024)
    return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
  return QStringLiteral("%1 GB").arg(static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0), 0, 'f', 2);
}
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

int DownloadPercent(qint64 received, qint64 total) {
  if (total <= 0 || received < 0) return -1;
  if (received >= total) return 100;
  return static_cast<int>(received * 100 / total);
}

QString DownloadProgressText(qint64 received, qint64 total) {
  const qint64 got = qMax<qint64>(received, 0);
  const int percent = DownloadPercent(got, total);
  if (percent < 0) return Megabytes(got);
  return QStringLiteral("%1% (%2 / %3)").arg(percent).arg(Megabytes(got), Megabytes(total));
}

QString DownloadFailureText(int interruptReason, const QString& fileName) {
  QString why;
  if (interruptReason == 3) {
    why = QStringLiteral("磁碟空間不足，無法儲存「%1」。");
  } else if (interruptReason == 2) {
    why = QStringLiteral("沒有權限寫入「%1」。");
  } else if (interruptReason >= 1 && interruptReason < 20) {
    why = QStringLiteral("無法寫入「%1」。");
  } else if ((interruptReason >= 20 && interruptReason < 30) || interruptReason == kContentLengthMismatch) {
    why = QStringLiteral("網路連線中斷，「%1」沒有下載完成。");
  } else if (interruptReason >= 30 && interruptReason < 40) {
    why = QStringLiteral("伺服器出錯，「%1」沒有下載完成。");
  } else {
    why = QStringLiteral("「%1」沒有下載完成。");
  }
  return why.arg(fileName) + QStringLiteral("未完成的檔案已刪除。");
}
