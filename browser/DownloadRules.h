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

// The file a download is written to while the save dialog is open: a hidden
// file next to the proposed one, so a full disk shows while it runs.
// `attempt` > 0 when earlier names were taken. Within the file system's name
// limit, with room for the engine's own suffix.
QString PartialDownloadName(const QString& name, quint32 id, int attempt);

// Only a download that follows the user's own click or key in that browser
// is offered; a page's script or frame getting an attachment by itself is not.
inline constexpr qint64 kUserDownloadWindowMs = 10000;
// Times of a steady clock in ms; `lastUserInputMs` < 0: no input yet.
bool IsUserStartedDownload(qint64 lastUserInputMs, qint64 nowMs);

// "37% (1.2 MB / 3.4 MB)"; without a known total only the bytes.
QString DownloadProgressText(qint64 received, qint64 total);
int DownloadPercent(qint64 received, qint64 total);  // -1 when unknown

// What the user is told when a download fails, by the engine's reason code.
QString DownloadFailureText(int interruptReason, const QString& fileName);

// After an update of an unfinished download: go back only once per download,
// and only when the browser really shows the download's own address.
bool ShouldGoBackForDownload(bool complete, bool wentBackAlready, const QString& browserUrl,
                             const QString& downloadUrl);
