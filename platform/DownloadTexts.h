#pragma once

#include <QString>
#include <QtGlobal>

// What the player reads about a download: its progress and why it failed.

// Why a download failed, as far as the player needs to know.
enum class DownloadFailure { DiskFull, NoPermission, FileError, Network, Server, Other };

// "37% (1.2 MB / 3.4 MB)"; without a known total only the bytes.
QString DownloadProgressText(qint64 received, qint64 total);
int DownloadPercent(qint64 received, qint64 total);  // -1 when unknown

// The box's text for a failed download of `fileName`; its part is gone.
QString DownloadFailureText(DownloadFailure failure, const QString& fileName);
