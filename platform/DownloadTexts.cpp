/*
 * Turns byte counts and failure kinds into the texts a download shows the user. A percentage of -1
 * marks an unknown size, which reduces the progress text to the received amount. Nothing is stored
 * between calls.
 */
#include "platform/DownloadTexts.h"

namespace {
QString Megabytes(qint64 bytes) {
  if (bytes < 1024) return QStringLiteral("%1 B").arg(bytes);
  if (bytes < 1024 * 1024) return QStringLiteral("%1 KB").arg(static_cast<double>(bytes) / 1024.0, 0, 'f', 1);
  if (bytes < 1024LL * 1024 * 1024)
    return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
  return QStringLiteral("%1 GB").arg(static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0), 0, 'f', 2);
}
}  // namespace

int DownloadPercent(qint64 received, qint64 total) {
  if (total <= 0 || received < 0) return -1;
  if (received >= total) return 100;
  // Multiplying first keeps the fraction: 1 of 3 bytes gives 33, where dividing first would give
  // 0. Rounding down means 100 appears only once everything has arrived.
  return static_cast<int>(received * 100 / total);
}

QString DownloadProgressText(qint64 received, qint64 total) {
  const qint64 got = qMax<qint64>(received, 0);
  const int percent = DownloadPercent(got, total);
  if (percent < 0) return Megabytes(got);
  // 1536 of 3072 bytes reads 50% (1.5 KB / 3.0 KB).
  return QStringLiteral("%1% (%2 / %3)").arg(percent).arg(Megabytes(got), Megabytes(total));
}

QString DownloadFailureText(DownloadFailure failure, const QString& fileName) {
  QString why;
  switch (failure) {
    case DownloadFailure::DiskFull:
      why = QStringLiteral("磁碟空間不足，無法儲存「%1」。");
      break;
    case DownloadFailure::NoPermission:
      why = QStringLiteral("沒有權限寫入「%1」。");
      break;
    case DownloadFailure::FileError:
      why = QStringLiteral("無法寫入「%1」。");
      break;
    case DownloadFailure::Network:
      why = QStringLiteral("網路連線中斷，「%1」沒有下載完成。");
      break;
    case DownloadFailure::Server:
      why = QStringLiteral("伺服器出錯，「%1」沒有下載完成。");
      break;
    case DownloadFailure::Other:
      why = QStringLiteral("「%1」沒有下載完成。");
      break;
  }
  // The name goes in by the last arg call, so a percent sign and digit within it stay as they are.
  return why.arg(fileName) + QStringLiteral("未完成的檔案已刪除。");
}
