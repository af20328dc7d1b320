#pragma once

#include <QString>
#include <QtGlobal>

// The engine's side of a download: where it writes while the user chooses,
// and what the progress window and a failure say.

// The file a download is written to while the save dialog is open: a hidden
// file next to the proposed one, named with the download's id, so a full disk
// shows while it runs.
// `attempt` > 0 when earlier names were taken. Within the file system's name
// limit, with room for the engine's own suffix.
QString PartialDownloadName(const QString& name, quint32 id, int attempt);

// "37% (1.2 MB / 3.4 MB)"; without a known total only the bytes.
QString DownloadProgressText(qint64 received, qint64 total);
int DownloadPercent(qint64 received, qint64 total);  // -1 when unknown

// What the user is told when a download fails, by the engine's reason code.
QString DownloadFailureText(int interruptReason, const QString& fileName);
