#pragma once

#include <QString>
#include <QStringList>

// The launcher's profile is the cache folder the engine keeps cookies and
// site data in. It is made private, never reached through a link, and held
// by one launcher at a time through a lock file inside it.

enum class ProfileState {
  Ready,         // the folder is ours and this process holds its lock
  OffTheRecord,  // no usable folder: nothing may be written
  InUse,         // another launcher holds the folder
};

// The cache folder's place below the user's home folder.
inline const QString kCacheRelativePath = QStringLiteral("/AppData/Local/Temp/Wrenfold");

struct ProfileClaim {
  ProfileState state = ProfileState::OffTheRecord;
  QString path;  // the cache folder, for Ready and InUse
};

// The folder a cache path hangs from, which must exist already, and the
// folders below it that the launcher makes itself: the fixed part below the
// home folder, or else just the last part.
struct CacheFolderParts {
  QString base;
  QStringList below;
};
CacheFolderParts SplitCachePath(const QString& cachePath);

// Makes the cache folder (0700) and takes the run's lock in it; every other
// outcome is traced. The lock is held for the rest of the run, so the run
// claims its folder once (the composition root does) and hands the claim on:
// a second claim of the same folder finds it in use.
ProfileClaim ClaimProfileFolder(const QString& cachePath);

// Where the launcher that holds a profile listens for a second one, inside
// the private folder; empty when the path is too long for a local socket.
QString HandOverSocketPath(const QString& cachePath);

inline const QString kOffTheRecordNoHomeTrace =
    QStringLiteral("VexaClient: no usable home folder, running off the record\n");
inline const QString kOffTheRecordCannotMakeTrace =
    QStringLiteral("VexaClient: cannot make the cache folder, running off the record\n");
inline const QString kOffTheRecordNotAFolderTrace =
    QStringLiteral("VexaClient: the cache folder is a link or not a folder, running off the record\n");
inline const QString kOffTheRecordInUseTrace =
    QStringLiteral("VexaClient: another launcher holds the profile, running off the record\n");
