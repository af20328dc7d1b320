/*
 * Keeps accounts in a text file and verifies passwords against it with libsodium. ReadEntries
 * turns the file into a list; Check looks up one hash in it, while AddAccount and RemoveAccount
 * edit the list and hand it to WriteEntries. Both changes hold ChangeLock from before the read
 * until after the rename, so two writers cannot start from the same old list and lose one change.
 * Check takes no lock, since a rename shows it either the old file or the new one, whole.
 */
#include "browser/CredentialStore.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/PrivateFolder.h"

namespace CredentialStore {
namespace {

bool SodiumReady() {
  // sodium_init returns 1 when the library was already started, which counts as ready too. The
  // static runs it once, so a failed start is remembered and not retried.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Encoding turns a tab into %09 and a line break into %0A, so a user name cannot break the line
// format. Names are compared in this encoded form.
QByteArray EncodeUser(const QString& user) { return QUrl::toPercentEncoding(user); }

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

struct Entry {
  QByteArray user;  // encoded
  QByteArray hash;
  QByteArray kept;  // a line that is no account, written back as it was
  // Reliable because blank lines are skipped on reading, so a kept line has at least one
  // character.
  bool IsAccount() const { return kept.isEmpty(); }
};

// The accounts file's own folder may not be a link to somewhere else.
QString LinkedFolderProblem(const QString& path) {
  // For /home/u/.config/VexaClient/accounts the path tested is /home/u/.config/VexaClient. An
  // empty answer means it is no link.
  const QString folder = QFileInfo(path).path();
  if (!QFileInfo(folder).isSymLink()) return QString();
  return QStringLiteral("%1 is a symbolic link; refusing to follow it").arg(folder);
}

// Missing is kept apart from Refused because AddAccount may start a new file from an empty list,
// but must stop at a file it could not read, or it would replace the accounts in it.
enum class ReadStatus { Ok, Missing, Refused };

// Reads the file only when it is a regular file of bounded size. The open
// neither follows a link nor waits for a writer, so a FIFO or device in its
// place is refused at once instead of being read without end.
ReadStatus ReadEntries(const QString& path, QList<Entry>* entries, QString* error) {
  // Cleared first, so a caller that ignores the status finds an empty list after Missing or
  // Refused.
  entries->clear();
  if (const QString linked = LinkedFolderProblem(path); !linked.isEmpty()) {
    if (error) *error = linked;
    return ReadStatus::Refused;
  }
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // Saved at once, since building the message may change errno. ELOOP is how O_NOFOLLOW reports
    // that the file itself is a link.
    const int e = errno;
    if (e == ENOENT) return ReadStatus::Missing;
    if (error) {
      *error = e == ELOOP ? QStringLiteral("%1 is a symbolic link; refusing to follow it").arg(path)
                          : QStringLiteral("cannot read %1 (%2)").arg(path, ErrnoText(e));
    }
    return ReadStatus::Refused;
  }
  QByteArray all;
  QString problem;
  struct stat st {};
  // Asks about the open descriptor, not the path, so the checks hold for the very file that is
  // read below.
  if (::fstat(fd, &st) != 0) {
    problem = QStringLiteral("cannot read %1 (%2)").arg(path, ErrnoText(errno));
  } else if (!S_ISREG(st.st_mode)) {
    problem = QStringLiteral("%1 is not a regular file").arg(path);
  } else if (st.st_size > kMaxFileBytes) {
    problem = QStringLiteral("%1 is larger than 1 MiB").arg(path);
  } else {
    // The file may grow while it is read; never take more than the bound.
    all.resize(kMaxFileBytes + 1);
    qsizetype got = 0;
    while (got < all.size()) {
      const ssize_t n = ::read(fd, all.data() + got, static_cast<size_t>(all.size() - got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        problem = QStringLiteral("cannot read %1 (%2)").arg(path, ErrnoText(errno));
        break;
      }
      if (n == 0) break;
      got += n;
    }
    all.truncate(got);
    // The buffer has room for one byte beyond the bound, which gives growth away: 1,048,576 bytes
    // pass, 1,048,577 are refused.
    if (problem.isEmpty() && got > kMaxFileBytes)
      problem = QStringLiteral("%1 is larger than 1 MiB").arg(path);
  }
  ::close(fd);
  if (!problem.isEmpty()) {
    if (error) *error = problem;
    return ReadStatus::Refused;
  }
  for (const QByteArray& line : all.split('\n')) {
    // Blank lines get no entry, so the next change drops them from the file.
    if (line.trimmed().isEmpty()) continue;
    const qsizetype tab = line.indexOf('\t');
    // Covers both a line without a tab (-1) and one that starts with a tab (0), which has no user
    // name. "ann<tab>hash" has its tab at 3 and splits into "ann" and "hash".
    if (tab <= 0) {
      entries->push_back({{}, {}, line});
      continue;
    }
    entries->push_back({line.left(tab), line.mid(tab + 1).trimmed(), {}});
  }
  return ReadStatus::Ok;
}

// Verifying against this when the user is unknown keeps the timing the same.
const QByteArray& DummyHash() {
  static QByteArray hash;
  static std::once_flag once;
  // Uses the same cost limits as AddAccount, so verifying against this hash takes as much work as
  // against a stored one. It is made once, as hashing is slow by design.
  std::call_once(once, [] {
    char out[crypto_pwhash_STRBYTES];
    const char pw[] = "not-a-password";
    if (crypto_pwhash_str(out, pw, sizeof pw - 1, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) == 0)
      hash = QByteArray(out);
  });
  return hash;
}

bool Verify(const QByteArray& hash, const QByteArray& password) {
  // crypto_pwhash_STRBYTES includes the closing zero, so a valid hash text is shorter than that.
  if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(hash.constData(), password.constData(),
                                  static_cast<unsigned long long>(password.size())) == 0;
}

bool WriteAllTo(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A zero return sets no errno, and WriteEntries builds its message from errno.
      if (n == 0) errno = EIO;
      return false;
    }
    done += n;
  }
  return true;
}

// Holds the lock file beside the accounts file for one change; the kernel
// lets go of it if the process dies.
class ChangeLock {
 public:
  // A constructor cannot return failure, so it leaves m_fd at -1 and fills the error text. Callers
  // must ask Held() before they touch the accounts file.
  ChangeLock(const QString& path, QString* error) {
    const QFileInfo info(path);
    const QString dir = info.path();
    if (const QString linked = LinkedFolderProblem(path); !linked.isEmpty()) {
      if (error) *error = linked;
      return;
    }
    if (!MakePrivateFolders(dir)) {
      if (error) *error = QStringLiteral("cannot create the folder %1").arg(dir);
      return;
    }
    // A file of its own, here ".accounts.lock" for "accounts", because each change replaces the
    // accounts file. A lock on that would stay with the old file while another writer locked the
    // new one.
    const QString lockPath = dir + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
    m_fd = ::open(QFile::encodeName(lockPath).constData(),
                  O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (m_fd < 0) {
      if (error) *error = QStringLiteral("cannot open the lock file %1 (%2)").arg(lockPath, ErrnoText(errno));
      return;
    }
    int r;
    // Waits as long as another change holds the lock; a signal merely restarts the wait.
    do r = ::flock(m_fd, LOCK_EX);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
      if (error) *error = QStringLiteral("cannot lock %1 (%2)").arg(lockPath, ErrnoText(errno));
      ::close(m_fd);
      m_fd = -1;
    }
  }
  ~ChangeLock() {
    // Closing gives up the lock. The lock file stays, since deleting it would let two writers lock
    // different files under one name.
    if (m_fd >= 0) ::close(m_fd);
  }
  ChangeLock(const ChangeLock&) = delete;
  ChangeLock& operator=(const ChangeLock&) = delete;
  bool Held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

// A new file beside the old one, flushed, then renamed over it: a failure at
// any step leaves the old file as it was.
bool WriteEntries(const QString& path, const QList<Entry>& entries, QString* error) {
  QByteArray data;
  for (const Entry& e : entries) data += (e.IsAccount() ? e.user + '\t' + e.hash : e.kept) + '\n';
  const QFileInfo info(path);
  // Made in the same folder because rename replaces a file in one step only within a file system.
  // mkostemp writes the final name into this buffer, which the rename and the unlink then use.
  QByteArray temp =
      QFile::encodeName(info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    if (error)
      *error =
          QStringLiteral("cannot write %1 (%2); the accounts file is unchanged").arg(path, ErrnoText(errno));
    return false;
  }
  // Flushed before the rename, or a power loss could leave the new name on incomplete data. The
  // chain stops at the first failure, so errno belongs to that step.
  bool ok = ::fchmod(fd, 0600) == 0 && WriteAllTo(fd, data) && ::fsync(fd) == 0;
  int failure = ok ? 0 : errno;
  // Closing can report a late write error. It counts only if nothing failed before, which keeps
  // the first cause for the message.
  if (::close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (ok && ::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    ::unlink(temp.constData());
    if (error)
      *error = QStringLiteral("cannot write %1 (%2); the accounts file is unchanged")
                   .arg(path, ErrnoText(failure));
    return false;
  }
  // The rename itself lasts only once the folder is on disk.
  const int dirFd = ::open(QFile::encodeName(info.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The accounts are already replaced here, so a folder that cannot be opened does not turn the
  // change into a failure.
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

}  // namespace

QString DefaultPath() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as the XDG rules require, and HOME is used instead.
  // Without either the path is empty, which Check treats as having no accounts.
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) return QString();
    base = home + QStringLiteral("/.config");
  }
  return base + QStringLiteral("/VexaClient/accounts");
}

bool Check(const QString& path, const QString& user, const QString& password) {
  if (!SodiumReady()) return false;
  const QByteArray pw = password.toUtf8();
  QList<Entry> entries;
  // The status is ignored on purpose: a missing or refused file leaves no entries and ends in the
  // dummy check below.
  if (!path.isEmpty()) ReadEntries(path, &entries, nullptr);
  const QByteArray wanted = EncodeUser(user);
  for (const Entry& e : entries) {
    if (e.IsAccount() && e.user == wanted) return Verify(e.hash, pw);
  }
  // The result is thrown away; the call is there for the time it takes.
  Verify(DummyHash(), pw);
  return false;
}

bool AddAccount(const QString& path, const QString& user, const QString& password, QString* error) {
  if (!SodiumReady()) {
    if (error) *error = QStringLiteral("libsodium failed to start");
    return false;
  }
  if (user.isEmpty()) {
    if (error) *error = QStringLiteral("the user name is empty");
    return false;
  }
  if (password.isEmpty()) {
    if (error) *error = QStringLiteral("the password is empty");
    return false;
  }
  // Hashed before the lock: it takes long and needs no file.
  const QByteArray pw = password.toUtf8();
  char out[crypto_pwhash_STRBYTES];
  // The salt is random, so equal passwords give different texts. Each text carries its salt and
  // cost limits, which is why Verify needs nothing else.
  if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    if (error) *error = QStringLiteral("out of memory while hashing");
    return false;
  }
  const ChangeLock lock(path, error);
  if (!lock.Held()) return false;
  QList<Entry> entries;
  if (ReadEntries(path, &entries, error) == ReadStatus::Refused) return false;
  const QByteArray encoded = EncodeUser(user);
  // Takes out each line with this name before adding the new one, so duplicates vanish and a
  // replaced account moves to the end.
  entries.removeIf([&](const Entry& e) { return e.IsAccount() && e.user == encoded; });
  entries.push_back({encoded, QByteArray(out), {}});
  return WriteEntries(path, entries, error);
}

bool RemoveAccount(const QString& path, const QString& user, QString* error) {
  // Tested before the lock, which would create the folder and lock file just to report a missing
  // file. exists() follows links and is false for a dangling one, so links go on to ReadEntries,
  // which refuses them with its own message.
  if (!QFileInfo(path).isSymLink() && !QFileInfo::exists(path)) {
    if (error) *error = QStringLiteral("cannot read %1 (no such file)").arg(path);
    return false;
  }
  const ChangeLock lock(path, error);
  if (!lock.Held()) return false;
  QList<Entry> entries;
  const ReadStatus status = ReadEntries(path, &entries, error);
  // The file can vanish between the first test and the lock, and ReadEntries gives no text for
  // Missing.
  if (status == ReadStatus::Missing && error)
    *error = QStringLiteral("cannot read %1 (no such file)").arg(path);
  if (status != ReadStatus::Ok) return false;
  const QByteArray encoded = EncodeUser(user);
  // Nothing removed means nothing to write, so the file stays untouched.
  if (entries.removeIf([&](const Entry& e) { return e.IsAccount() && e.user == encoded; }) == 0) {
    if (error) *error = QStringLiteral("no such user");
    return false;
  }
  return WriteEntries(path, entries, error);
}

// Counts what ReadEntries keeps as no account: a line that starts with a tab is counted, a blank
// one is not.
int LinesThatAreNoAccount(const QString& path) {
  QList<Entry> entries;
  if (ReadEntries(path, &entries, nullptr) != ReadStatus::Ok) return 0;
  return static_cast<int>(
      std::count_if(entries.cbegin(), entries.cend(), [](const Entry& e) { return !e.IsAccount(); }));
}

}  // namespace CredentialStore
