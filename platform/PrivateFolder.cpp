/*
 * Makes missing folders one at a time, each relative to the open handle of its parent.
 * MakePrivateFolders climbs to the nearest existing ancestor, then steps down again through
 * MakePrivateFolderAt.
 */
#include "platform/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>

int MakePrivateFolderAt(int parent, const QByteArray& name, bool alwaysPrivate) {
  const bool made = ::mkdirat(parent, name.constData(), 0700) == 0;
  // An existing entry is no failure yet: openat below decides whether it is a real folder.
  if (!made && errno != EEXIST) return -1;
  const int folder = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return -1;
  if ((made || alwaysPrivate) && ::fchmod(folder, 0700) != 0) {
    // close may overwrite errno, and the caller needs the reason fchmod failed.
    const int saved = errno;
    ::close(folder);
    errno = saved;
    return -1;
  }
  return folder;
}

bool MakePrivateFolders(const QString& path) {
  QString base = QDir::cleanPath(QDir(path).absolutePath());
  QStringList below;
  while (!QFileInfo::exists(base)) {
    const QFileInfo info(base);
    if (info.fileName().isEmpty()) return false;
    below.prepend(info.fileName());
    // With only /a present, /a/b/c ends as base /a and below b, c.
    base = info.path();
  }
  if (below.isEmpty()) return QFileInfo(base).isDir();
  int folder = ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const QString& name : below) {
    if (folder < 0) return false;
    const int next = MakePrivateFolderAt(folder, QFile::encodeName(name), false);
    ::close(folder);
    folder = next;
  }
  if (folder < 0) return false;
  ::close(folder);
  return true;
}
