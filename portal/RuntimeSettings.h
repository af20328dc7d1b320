#pragma once

#include <QString>

#include "engine/Runtime.h"
#include "platform/ProfileFolder.h"

// The cache folder under the user's home folder; empty without a home folder
// (none, the root or a relative one).
// The path is used whole: a cut path would name another folder.
QString CachePathFor(const QString& homeFolder);

// The engine's start-up settings, computed once by the composition root.
RuntimeSettings PortalRuntimeSettings(const QString& homeFolder);

// "http://" + MiniPage of the edition.
QString PortalStartAddress(int nEdition);
