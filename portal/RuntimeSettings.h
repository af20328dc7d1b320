#pragma once

#include <QString>

#include "engine/Runtime.h"
#include "platform/ProfileFolder.h"

// The cache folder under the user's home folder; empty without a home folder
// (none, the root or a relative one).
// The path is used whole: a cut path would name another folder.
QString CachePathFor(const QString& homeFolder);

// The portal's start-up settings; the game window's are the same less the
// debugging port.
RuntimeSettings PortalRuntimeSettings(const QString& homeFolder);
RuntimeSettings GameRuntimeSettings(const QString& homeFolder);

// "http://" + MiniPage of the edition.
QString PortalStartAddress(int nEdition);
