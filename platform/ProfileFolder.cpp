#include "platform/ProfileFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>

#include "platform/PrivateFolder.h"
#include "platform/Trace.h"

namespace {

constexpr char kLockName[] = "launcher.lock";
constexpr char kSocketName[] = "launcher.sock";

class Fd {
 public:
  explicit Fd(int fd = -1) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  void Reset(int fd) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
  }
  int Get() const { return m_fd; }
  int Release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
  }

 private:
  int m_fd;
};

// The root of the file system stands in for a missing home folder, also
// behind a link; nothing is made there.
bool IsRootFolder(int fd) {
  struct stat here {};
  struct stat root {};
  return ::fstat(fd, &here) == 0 && ::stat("/", &root) == 0 && here.st_dev == root.st_dev &&
         here.st_ino == root.st_ino;
}

ProfileClaim OffTheRecord(const QString& trace) {
  Trace(trace);
  return {};
}

}  // namespace

ProfileClaim ClaimProfileFolder(const QString& cachePath) {
  if (cachePath.isEmpty()) return OffTheRecord(kOffTheRecordNoHomeTrace);
  const CacheFolderParts parts = SplitCachePath(cachePath);
  if (parts.base.isEmpty() || parts.below.isEmpty()) return OffTheRecord(kOffTheRecordNoHomeTrace);
  // The home folder may itself be a link (a moved /home); nothing below it.
  Fd folder(::open(QFile::encodeName(parts.base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() < 0 || IsRootFolder(folder.Get())) return OffTheRecord(kOffTheRecordNoHomeTrace);
  for (qsizetype i = 0; i < parts.below.size(); ++i) {
    // The cache folder itself is made private also when it exists already.
    const bool last = i + 1 == parts.below.size();
    const int next = MakePrivateFolderAt(folder.Get(), QFile::encodeName(parts.below.at(i)), last);
    if (next < 0) {
      return OffTheRecord(errno == ELOOP || errno == ENOTDIR ? kOffTheRecordNotAFolderTrace
                                                             : kOffTheRecordCannotMakeTrace);
    }
    folder.Reset(next);
  }
  Fd lock(::openat(folder.Get(), kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
  if (lock.Get() < 0) {
    return OffTheRecord(errno == ELOOP ? kOffTheRecordNotAFolderTrace : kOffTheRecordCannotMakeTrace);
  }
  int r;
  do r = ::flock(lock.Get(), LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    if (errno == EWOULDBLOCK) return {ProfileState::InUse, cachePath};
    return OffTheRecord(kOffTheRecordCannotMakeTrace);
  }
  // Held for the rest of the run; the kernel lets go when the process ends,
  // however it ends. Not inherited by the engine's helper processes.
  lock.Release();
  return {ProfileState::Ready, cachePath};
}

CacheFolderParts SplitCachePath(const QString& cachePath) {
  CacheFolderParts parts;
  if (!QDir::isAbsolutePath(cachePath)) return parts;
  QString base;
  QString below;
  if (cachePath.endsWith(kCacheRelativePath) && cachePath.size() > kCacheRelativePath.size()) {
    base = cachePath.chopped(kCacheRelativePath.size());
    below = kCacheRelativePath;
  } else {
    const qsizetype slash = cachePath.lastIndexOf(QLatin1Char('/'));
    base = slash == 0 ? QStringLiteral("/") : cachePath.left(slash);
    below = cachePath.mid(slash);
  }
  parts.below = below.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (const QString& p : parts.below) {
    if (p == QLatin1String(".") || p == QLatin1String("..")) return {};
  }
  if (parts.below.isEmpty()) return {};
  parts.base = base;
  return parts;
}

QString HandOverSocketPath(const QString& cachePath) {
  if (cachePath.isEmpty()) return QString();
  const QString path = cachePath + QLatin1Char('/') + QLatin1String(kSocketName);
  if (QFile::encodeName(path).size() >= static_cast<qsizetype>(sizeof(sockaddr_un::sun_path)))
    return QString();
  return path;
}
