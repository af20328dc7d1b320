#pragma once

#include <QByteArray>
#include <QString>

// Makes the folder `name` inside the open folder `parent` (mode 0700) and
// opens it, never through a link: a link or a file in its place fails with
// ELOOP or ENOTDIR. The folder is set to 0700 through its own handle when
// this call made it, or always with `alwaysPrivate`, so a link's target never
// has its mode changed. The open folder, or -1 with errno set.
int MakePrivateFolderAt(int parent, const QByteArray& name, bool alwaysPrivate);

// Makes `path` and whichever of its parents are missing, each 0700 as above;
// an existing folder (or a link to one) is left as it is. False when it
// cannot.
bool MakePrivateFolders(const QString& path);
