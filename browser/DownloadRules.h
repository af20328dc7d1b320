#pragma once

#include <QString>

inline const QString kDownloadDoneTrace = QStringLiteral("下载成功");

// The file name proposed for a download: the URL's last path segment,
// percent-decoded, with separators, ".." and control characters removed;
// "download" when nothing is left.
QString DownloadFileName(const QString& url);

// That name inside `folder`.
QString ProposedDownloadPath(const QString& url, const QString& folder);

// After an update of an unfinished download: go back only once per download,
// and only when the browser really shows the download's own address.
bool ShouldGoBackForDownload(bool complete, bool wentBackAlready, const QString& browserUrl,
                             const QString& downloadUrl);
