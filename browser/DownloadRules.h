#pragma once

#include <QString>
#include <QStringList>

inline const QString kDownloadDoneTrace = QStringLiteral("下载成功");
inline const QString kDownloadRefusedTrace =
    QStringLiteral("VexaClient: a download the user did not start was refused\n");

// The file name proposed for a download: the URL's last path segment,
// percent-decoded, with separators, ".." and control characters removed;
// "download" when nothing is left.
QString DownloadFileName(const QString& url);

// A name from the server (Content-Disposition, as the engine read it) made
// harmless the same way; "download" when nothing is left.
QString HarmlessFileName(const QString& name);

// The engine's suggested name when there is one, else the URL's; harmless.
QString ProposedDownloadName(const QString& suggestedName, const QString& url);

// That name inside `folder`.
QString ProposedDownloadPath(const QString& url, const QString& folder);
QString ProposedDownloadPath(const QString& suggestedName, const QString& url, const QString& folder);

// Where downloads are proposed, best first: the user's download folder, then
// HOME; only absolute paths, never the process's working folder. The caller
// takes the first one it can make (or that exists) and write to.
QStringList DownloadFolderCandidates(const QString& downloadLocation, const QString& home);

// Only a download that follows the user's own click or key in that browser
// is offered; a page's script or frame getting an attachment by itself is
// not, and one press starts one download, not the ten a page asks for.
inline constexpr qint64 kUserDownloadWindowMs = 10000;
// Times of a steady clock in ms; `lastUserInputMs` < 0: no input yet;
// `spentInputMs`: the input an earlier download of this window followed
// (< 0: none).
bool IsUserStartedDownload(qint64 lastUserInputMs, qint64 spentInputMs, qint64 nowMs);

// After an update of an unfinished download: go back only once per download,
// and only when the browser really shows the download's own address.
bool ShouldGoBackForDownload(bool complete, bool wentBackAlready, const QString& browserUrl,
                             const QString& downloadUrl);
