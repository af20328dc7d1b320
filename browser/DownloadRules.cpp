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

bool IsUserStartedDownload(qint64 lastUserInputMs, qint64 spentInputMs, qint64 nowMs) {
  if (lastUserInputMs < 0 || lastUserInputMs > nowMs) return false;
  if (spentInputMs >= 0 && lastUserInputMs <= spentInputMs) return false;
  return nowMs - lastUserInputMs <= kUserDownloadWindowMs;
}

bool ShouldGoBackForDownload(bool complete, bool wentBackAlready, const QString& browserUrl,
                             const QString& downloadUrl) {
  if (complete || wentBackAlready) return false;
  return !downloadUrl.isEmpty() && browserUrl == downloadUrl;
}
