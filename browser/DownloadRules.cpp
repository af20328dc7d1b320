#include "browser/DownloadRules.h"

#include <QDir>
#include <QUrl>

namespace {
constexpr qsizetype kMaxNameBytes = 255;  // a file name on common Linux file systems
}

QString DownloadFileName(const QString& url) {
  const QUrl parsed(url);
  QString path = parsed.isValid() ? parsed.path(QUrl::FullyEncoded) : QString();
  // The last raw segment; decoding comes after the split so "%2F" cannot
  // make a new segment.
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  QString segment = slash >= 0 ? path.mid(slash + 1) : path;
  return HarmlessFileName(QUrl::fromPercentEncoding(segment.toUtf8()));
}

QString HarmlessFileName(const QString& segment) {
  QString name;
  for (const QChar c : segment) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\')) continue;
    // Controls, and invisible format marks: a right-to-left override would
    // show "exe.txt" for a program.
    switch (c.category()) {
      case QChar::Other_Control:
      case QChar::Other_Format:
      case QChar::Separator_Line:
      case QChar::Separator_Paragraph:
        continue;
      default:
        break;
    }
    name += c;
  }
  name.remove(QStringLiteral(".."));
  // A leading dot would hide the file; dots and blanks at the ends confuse users.
  const auto trimEnds = [](QString& n) {
    while (n.startsWith(QLatin1Char('.')) || n.startsWith(QLatin1Char(' '))) n.remove(0, 1);
    while (n.endsWith(QLatin1Char('.')) || n.endsWith(QLatin1Char(' '))) n.chop(1);
  };
  trimEnds(name);
  if (name.isEmpty()) return QStringLiteral("download");

  // Keep the name within the file system's limit, and keep a short extension.
  if (name.toUtf8().size() > kMaxNameBytes) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool hasExt = dot > 0 && name.size() - dot <= 16;
    const QString ext = hasExt ? name.mid(dot) : QString();
    QString stem = (hasExt ? name.left(dot) : name).left(kMaxNameBytes);
    if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
    while (!stem.isEmpty() && (stem + ext).toUtf8().size() > kMaxNameBytes) {
      stem.chop(1);
      if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
    }
    // A cut right after a dot would join it to the extension's dot as "..".
    while (!ext.isEmpty() && stem.endsWith(QLatin1Char('.'))) stem.chop(1);
    name = stem + ext;
    trimEnds(name);
  }
  return name.isEmpty() ? QStringLiteral("download") : name;
}

namespace {
QString InFolder(const QString& folder, const QString& name) {
  QString base = folder;
  while (base.size() > 1 && base.endsWith(QLatin1Char('/'))) base.chop(1);
  if (base.isEmpty()) return name;
  // The root folder keeps its one slash.
  if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  return base + name;
}

QString Megabytes(qint64 bytes) {
  if (bytes < 1024) return QStringLiteral("%1 B").arg(bytes);
  if (bytes < 1024 * 1024) return QStringLiteral("%1 KB").arg(static_cast<double>(bytes) / 1024.0, 0, 'f', 1);
  if (bytes < 1024LL * 1024 * 1024)
    return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
  return QStringLiteral("%1 GB").arg(static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0), 0, 'f', 2);
}
}  // namespace

QString ProposedDownloadName(const QString& suggestedName, const QString& url) {
  // The engine falls back to the URL itself; a name that is only blanks or
  // marks is no name either.
  const QString suggested = suggestedName.trimmed().isEmpty() ? QString() : HarmlessFileName(suggestedName);
  if (!suggested.isEmpty() && suggested != QStringLiteral("download")) return suggested;
  return DownloadFileName(url);
}

QString ProposedDownloadPath(const QString& url, const QString& folder) {
  return InFolder(folder, DownloadFileName(url));
}

QString ProposedDownloadPath(const QString& suggestedName, const QString& url, const QString& folder) {
  return InFolder(folder, ProposedDownloadName(suggestedName, url));
}

QStringList DownloadFolderCandidates(const QString& downloadLocation, const QString& home) {
  QStringList folders;
  for (const QString& f : {downloadLocation, home}) {
    // A relative or empty path would land in the working folder.
    if (!f.startsWith(QLatin1Char('/'))) continue;
    const QString clean = QDir::cleanPath(f);
    if (!folders.contains(clean)) folders << clean;
  }
  return folders;
}

QString PartialDownloadName(const QString& name, quint32 id, int attempt) {
  // Hidden: the save dialog, open meanwhile, does not offer it as a choice.
  // Room is left for the engine's own suffix while it writes.
  constexpr qsizetype kEngineSuffixBytes = 9;
  const QString tail = attempt > 0 ? QStringLiteral("-%1.part").arg(attempt) : QStringLiteral(".part");
  const QString partial = QLatin1Char('.') + name + tail;
  if (!name.isEmpty() && partial.toUtf8().size() + kEngineSuffixBytes <= kMaxNameBytes) return partial;
  return QStringLiteral(".download-%1").arg(id) + tail;
}

bool IsUserStartedDownload(qint64 lastUserInputMs, qint64 nowMs) {
  if (lastUserInputMs < 0 || lastUserInputMs > nowMs) return false;
  return nowMs - lastUserInputMs <= kUserDownloadWindowMs;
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
  } else if (interruptReason >= 20 && interruptReason < 30) {
    why = QStringLiteral("網路連線中斷，「%1」沒有下載完成。");
  } else if (interruptReason >= 30 && interruptReason < 40) {
    why = QStringLiteral("伺服器出錯，「%1」沒有下載完成。");
  } else {
    why = QStringLiteral("「%1」沒有下載完成。");
  }
  return why.arg(fileName) + QStringLiteral("未完成的檔案已刪除。");
}

bool ShouldGoBackForDownload(bool complete, bool wentBackAlready, const QString& browserUrl,
                             const QString& downloadUrl) {
  if (complete || wentBackAlready) return false;
  return !downloadUrl.isEmpty() && browserUrl == downloadUrl;
}
