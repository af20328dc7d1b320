/*
 * Keeps accounts in a text file with one line per user: the percent-encoded name, a tab and a
 * libsodium password hash. A check reads the file afresh and verifies against the first entry with
 * that name. Adding and removing read every entry, change the list in memory and write the whole
 * file back. Only the library's start-up result and a dummy hash are kept between calls.
 */
#include "renderer/CredentialStore.h"

#include <sodium.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QUrl>
#include <mutex>

namespace CredentialStore {
namespace {

constexpr qint64 kMaxFileBytes = 1 << 20;

// sodium_init gives 0 at first, 1 when already started and a negative number on failure. The
// answer is kept, so a failed start stays failed for the whole run.
bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Encoding turns a tab into %09 and a line break into %0A, so a name cannot break the line format.
// Names are compared in this form.
QByteArray EncodeUser(const QString& user) { return QUrl::toPercentEncoding(user); }

struct Entry {
  QByteArray user;  // encoded
  QByteArray hash;
};

QList<Entry> ReadEntries(const QString& path, bool* ok) {
  QList<Entry> entries;
  *ok = false;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return entries;
  // Too large a file leaves ok false, which keeps the callers that write from replacing it.
  if (f.size() > kMaxFileBytes) return entries;
  const QByteArray all = f.readAll();
  for (const QByteArray& line : all.split('\n')) {
    const qsizetype tab = line.indexOf('\t');
    // Skips lines without a tab or with an empty name, among them the empty piece after the last
    // line break. A later rewrite drops them.
    if (tab <= 0) continue;
    entries.push_back({line.left(tab), line.mid(tab + 1).trimmed()});
  }
  *ok = true;
  return entries;
}

// Verifying against this when the user is unknown keeps the timing the same.
const QByteArray& DummyHash() {
  static QByteArray hash;
  static std::once_flag once;
  // Made once because hashing is slow by design. The limits match those in AddAccount, since the
  // time to verify follows the limits stored in the hash.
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
  // The buffer size includes the closing zero, so a stored hash can be at most one byte shorter.
  if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(hash.constData(), password.constData(),
                                  static_cast<unsigned long long>(password.size())) == 0;
}

bool WriteEntries(const QString& path, const QList<Entry>& entries, QString* error) {
  const QFileInfo info(path);
  QDir dir = info.dir();
  if (!dir.exists()) {
    if (!dir.mkpath(QStringLiteral("."))) {
      if (error) *error = QStringLiteral("cannot create the folder %1").arg(dir.path());
      return false;
    }
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
  }
  // The entries go to a temporary file that replaces the old one on commit, so a failure leaves
  // the old accounts in place. Commit also reports earlier write errors, which is why the writes
  // are not checked one by one.
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) {
    if (error) *error = QStringLiteral("cannot write %1").arg(path);
    return false;
  }
  f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  for (const Entry& e : entries) f.write(e.user + '\t' + e.hash + '\n');
  if (!f.commit()) {
    if (error) *error = QStringLiteral("cannot write %1").arg(path);
    return false;
  }
  ::chmod(QFile::encodeName(path).constData(), 0600);
  return true;
}

}  // namespace

QString DefaultPath() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored and HOME is used instead: /home/u gives
  // /home/u/.config/VexaClient/accounts.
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
  bool ok = false;
  // The ok result is not used here: a missing or unreadable file counts as having no accounts, and
  // the check fails as for an unknown user.
  const QList<Entry> entries = path.isEmpty() ? QList<Entry>() : ReadEntries(path, &ok);
  const QByteArray wanted = EncodeUser(user);
  for (const Entry& e : entries) {
    if (e.user == wanted) return Verify(e.hash, pw);
  }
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
  bool ok = false;
  QList<Entry> entries = ReadEntries(path, &ok);
  // A missing file is an empty store, so the first account can be added. One that exists but
  // cannot be read stops here, or the write would leave this account alone in it.
  if (!ok && QFile::exists(path)) {
    if (error) *error = QStringLiteral("cannot read %1").arg(path);
    return false;
  }
  const QByteArray pw = password.toUtf8();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    if (error) *error = QStringLiteral("out of memory while hashing");
    return false;
  }
  const QByteArray encoded = EncodeUser(user);
  // Adding a known user replaces the entry, and so changes the password.
  entries.removeIf([&](const Entry& e) { return e.user == encoded; });
  entries.push_back({encoded, QByteArray(out)});
  return WriteEntries(path, entries, error);
}

bool RemoveAccount(const QString& path, const QString& user, QString* error) {
  bool ok = false;
  QList<Entry> entries = ReadEntries(path, &ok);
  // Unlike in AddAccount, a missing file is an error here.
  if (!ok) {
    if (error) *error = QStringLiteral("cannot read %1").arg(path);
    return false;
  }
  const QByteArray encoded = EncodeUser(user);
  if (entries.removeIf([&](const Entry& e) { return e.user == encoded; }) == 0) {
    if (error) *error = QStringLiteral("no such user");
    return false;
  }
  return WriteEntries(path, entries, error);
}

}  // namespace CredentialStore
