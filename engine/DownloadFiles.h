#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/DownloadTexts.h"

// The engine's side of a download: where it writes while the user chooses,
// and what its failure codes mean.

// The file a download is written to while the save dialog is open: a hidden
// file next to the proposed one, named with the download's id, so a full disk
// shows while it runs.
// `attempt` > 0 when earlier names were taken. Within the file system's name
// limit, with room for the engine's own suffix.
QString PartialDownloadName(const QString& name, quint32 id, int attempt);

// The engine's interrupt reason code in the player's terms.
DownloadFailure DownloadFailureOf(int interruptReason);
