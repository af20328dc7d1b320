/*
 * Checks the account file on a real file system, in a temporary folder that each fixture test gets
 * for itself. AddAccount creates the file and its folder, Check compares a name and password with
 * it, and RemoveAccount rewrites it without one account. The tests set up a file, link or other
 * object at the path, call these functions, then look at the raw bytes and modes as well as the
 * results. What they hold the store to is that it refuses when in doubt and leaves untouched what
 * it refuses.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "browser/CredentialStore.h"
#include "fakes.h"
#include "qt_print.h"

namespace {

// Gives 0 when stat fails, which matches none of the modes expected here, so a missing file fails
// the comparison. The mask keeps the set-id and sticky bits too: an extra one of those would also
// show up as a difference.
mode_t ModeOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening for writing empties an existing file but keeps its mode. The QFile closes on return, so
// the bytes are written out before the caller goes on to use the store.
bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

class CredentialStoreTest : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test works on paths built from a
  // folder that was never made.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  // Must stay above path: members are initialised in the order they are declared, and path is
  // built from dir.path(). The folder and all that a test left in it are removed with the fixture.
  QTemporaryDir dir;
  // A folder that does not exist yet, to see it created.
  QString path = dir.path() + QStringLiteral("/config/VexaClient/accounts");
};

// XDG_CONFIG_HOME counts only when it is an absolute path; a relative, empty or unset one falls
// back to .config under HOME. With neither to go by the result is an empty path, which Check
// refuses in the next test.
TEST(CredentialStorePath, FollowsTheConfigFolderConvention) {
  struct Case {
    const char* xdg;  // nullptr: unset
    const char* home;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"/x/cfg", "/home/p", "/x/cfg/VexaClient/accounts"},
      {"relative/cfg", "/home/p", "/home/p/.config/VexaClient/accounts"},
      {"", "/home/p", "/home/p/.config/VexaClient/accounts"},
      {nullptr, "/home/p", "/home/p/.config/VexaClient/accounts"},
      {nullptr, nullptr, ""},
      {"/x/cfg", nullptr, "/x/cfg/VexaClient/accounts"},
  };
  for (const Case& c : cases) {
    // Held by pointer because a set and an unset variable are built from different arguments, yet
    // either must stay alive until DefaultPath has been called.
    auto xdg = c.xdg ? std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", QString::fromUtf8(c.xdg))
                     : std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", nullptr);
    auto home = c.home ? std::make_unique<ScopedEnv>("HOME", QString::fromUtf8(c.home))
                       : std::make_unique<ScopedEnv>("HOME", nullptr);
    EXPECT_EQ(CredentialStore::DefaultPath(), QString::fromUtf8(c.expected))
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

// Names and passwords are compared exactly: neither case nor a trailing blank is forgiven. The
// first call also has to create two levels of folders, since the fixture's path does not exist
// yet.
TEST_F(CredentialStoreTest, AcceptsOnlyTheStoredUserWithItsPassword) {
  QString error;
  ASSERT_TRUE(CredentialStore::AddAccount(path, QStringLiteral("player"), QStringLiteral("right pw"), &error))
      << error.toStdString();
  struct Case {
    QString user;
    QString password;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {QStringLiteral("player"), QStringLiteral("right pw"), true},
      {QStringLiteral("player"), QStringLiteral("wrong"), false},
      {QStringLiteral("player"), QStringLiteral("right pw "), false},
      {QStringLiteral("player"), QString(), false},
      {QStringLiteral("Player"), QStringLiteral("right pw"), false},
      {QStringLiteral("player "), QStringLiteral("right pw"), false},
      {QStringLiteral("other"), QStringLiteral("right pw"), false},
      {QString(), QString(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CredentialStore::Check(path, c.user, c.password), c.accepted)
        << c.user.toStdString() << " / " << c.password.toStdString();
  }
  EXPECT_FALSE(CredentialStore::Check(QString(), QStringLiteral("player"), QStringLiteral("right pw")));

  // Private to the user; the password itself is nowhere in the file.
  EXPECT_EQ(ModeOf(path), 0600u);
  // AddAccount made this folder itself, so its mode is the store's doing and not the test's.
  EXPECT_EQ(ModeOf(QFileInfo(path).path()), 0700u);
  const QByteArray stored = ReadAll(path);
  // This fixes the line format, the name, a tab and an argon2id hash, which the later tests rely
  // on when they count lines or take the hash out.
  EXPECT_TRUE(stored.startsWith("player\t$argon2id$")) << stored.constData();
  EXPECT_FALSE(stored.contains("right pw"));
}

TEST_F(CredentialStoreTest, MissingOrUnreadableFileRefuses) {
  EXPECT_FALSE(CredentialStore::Check(path, QStringLiteral("player"), QStringLiteral("x")));
  EXPECT_FALSE(QFile::exists(path));  // checking never creates the file
  // A folder in the place of the file is refused like a missing file.
  EXPECT_FALSE(CredentialStore::Check(dir.path(), QStringLiteral("player"), QStringLiteral("x")));

  QString error;
  // Removing from a file that is not there is a failure with a message, not a quiet success.
  EXPECT_FALSE(CredentialStore::RemoveAccount(path, QStringLiteral("player"), &error));
  EXPECT_FALSE(error.isEmpty());
  // An existing file that cannot be read is never overwritten.
  error.clear();
  const QString folder = dir.path() + QStringLiteral("/folder");
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_FALSE(CredentialStore::AddAccount(folder, QStringLiteral("u"), QStringLiteral("p"), &error));
  EXPECT_FALSE(error.isEmpty());
}

// What the launcher reads: only a regular file, never through a link, and a
// FIFO or device in its place neither blocks nor streams without end.
TEST_F(CredentialStoreTest, OnlyARegularFileIsReadAndNothingElseIsChanged) {
  QString error;
  const QString real = dir.path() + QStringLiteral("/real");
  ASSERT_TRUE(CredentialStore::AddAccount(real, QStringLiteral("u"), QStringLiteral("p"), &error))
      << error.toStdString();
  // The parent folder is made by hand because nothing may be stored at path first: each case puts
  // its own object there.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
  struct Case {
    const char* what;
    std::function<bool()> place;
    const char* message;
  };
  // The cases' functions capture these two arrays by reference, so the arrays have to outlive the
  // table.
  const QByteArray target = QFile::encodeName(real);
  const QByteArray here = QFile::encodeName(path);
  const std::vector<Case> cases = {
      {"link to a good file", [&] { return ::symlink(target.constData(), here.constData()) == 0; },
       "symbolic link"},
      {"fifo", [&] { return ::mkfifo(here.constData(), 0600) == 0; }, "not a regular file"},
      {"folder", [&] { return QDir().mkdir(path); }, "not a regular file"},
      // /dev/zero: needs the right to make device nodes.
      {"device", [&] { return ::mknod(here.constData(), S_IFCHR | 0600, makedev(1, 5)) == 0; },
       "not a regular file"},
  };
  // Taken before the loop, so that a write through the link in the first case shows up as changed
  // bytes in the real file.
  const QByteArray realBefore = ReadAll(real);
  for (const Case& c : cases) {
    // Two steps, because QFile::remove takes away a link, FIFO or device but not a folder. The
    // link goes as a link and its target stays for the later cases.
    QFile::remove(path);
    QDir(path).removeRecursively();
    if (!c.place()) {
      // Making a device node usually needs privileges, so that case is left out when mknod fails.
      // Failing to place one of the others is an error of the test's own surroundings.
      if (std::string(c.what) == "device") continue;
      FAIL() << "cannot place " << c.what;
    }
    EXPECT_FALSE(CredentialStore::Check(path, QStringLiteral("u"), QStringLiteral("p"))) << c.what;
    error.clear();
    EXPECT_FALSE(CredentialStore::AddAccount(path, QStringLiteral("v"), QStringLiteral("q"), &error))
        << c.what;
    EXPECT_NE(error.indexOf(QLatin1String(c.message)), -1) << c.what << ": " << error.toStdString();
    error.clear();
    EXPECT_FALSE(CredentialStore::RemoveAccount(path, QStringLiteral("u"), &error)) << c.what;
    EXPECT_NE(error.indexOf(QLatin1String(c.message)), -1) << c.what << ": " << error.toStdString();
    EXPECT_EQ(ReadAll(real), realBefore) << c.what;
  }
  EXPECT_TRUE(CredentialStore::Check(real, QStringLiteral("u"), QStringLiteral("p")));
}

// The limit is 1 MiB: the padding brings the file to 1048576 + 1 bytes. The valid account line
// stays at the front, so the refusal can only come from the size and not from a missing account.
// AddAccount must refuse as well, or it would write back a file it had not read.
TEST_F(CredentialStoreTest, OversizedFileIsNeitherReadNorReplaced) {
  QString error;
  ASSERT_TRUE(CredentialStore::AddAccount(path, QStringLiteral("u"), QStringLiteral("p"), &error));
  QByteArray big = ReadAll(path);
  big.append(QByteArray((1 << 20) + 1 - big.size(), '#'));
  ASSERT_TRUE(WriteAll(path, big));
  EXPECT_FALSE(CredentialStore::Check(path, QStringLiteral("u"), QStringLiteral("p")));
  EXPECT_FALSE(CredentialStore::AddAccount(path, QStringLiteral("v"), QStringLiteral("q"), &error));
  EXPECT_EQ(ReadAll(path), big);
}

// The refusal comes before anything is written, so not even an empty file is left behind.
TEST_F(CredentialStoreTest, AnEmptyUserOrPasswordIsRefused) {
  struct Case {
    QString user, password;
    const char* message;
  };
  const Case cases[] = {{QString(), QStringLiteral("p"), "user name is empty"},
                        {QStringLiteral("u"), QString(), "password is empty"}};
  for (const Case& c : cases) {
    QString error;
    EXPECT_FALSE(CredentialStore::AddAccount(path, c.user, c.password, &error)) << c.message;
    EXPECT_NE(error.indexOf(QLatin1String(c.message)), -1) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path)) << c.message;
  }
  EXPECT_FALSE(CredentialStore::Check(path, QStringLiteral("u"), QString()));
}

// A link in the place of the accounts' own folder is neither read nor
// written through, for every way in.
TEST_F(CredentialStoreTest, AFolderThatIsALinkIsNotFollowed) {
  QString error;
  const QString elsewhere = dir.path() + QStringLiteral("/elsewhere/accounts");
  ASSERT_TRUE(CredentialStore::AddAccount(elsewhere, QStringLiteral("u"), QStringLiteral("p"), &error));
  const QByteArray before = ReadAll(elsewhere);
  // Only the parent is created, because symlink fails if its own name is already taken. Through
  // the link, path would lead to the valid account in elsewhere, so a store that followed it would
  // accept the password.
  ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/config")));
  ASSERT_EQ(::symlink(QFile::encodeName(dir.path() + QStringLiteral("/elsewhere")).constData(),
                      QFile::encodeName(QFileInfo(path).path()).constData()),
            0);
  EXPECT_FALSE(CredentialStore::Check(path, QStringLiteral("u"), QStringLiteral("p")));
  for (const auto& change : std::vector<std::function<bool()>>{
           [&] {
             return CredentialStore::AddAccount(path, QStringLiteral("v"), QStringLiteral("q"), &error);
           },
           [&] { return CredentialStore::RemoveAccount(path, QStringLiteral("u"), &error); }}) {
    // Both functions write to the same string, so it is cleared to make sure the message belongs
    // to this call.
    error.clear();
    EXPECT_FALSE(change());
    EXPECT_NE(error.indexOf(QLatin1String("symbolic link")), -1) << error.toStdString();
  }
  EXPECT_EQ(ReadAll(elsewhere), before);
  // Hidden files are listed too, so a temporary file left by a refused change would be found. Only
  // the accounts and their lock file may be there.
  EXPECT_EQ(QDir(dir.path() + QStringLiteral("/elsewhere")).entryList(QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral(".accounts.lock"), QStringLiteral("accounts")}));
}

// Names must be encoded before they are written, the percent sign included. Left as it is, "%41"
// would read back as "A" and the two accounts would share one name.
TEST_F(CredentialStoreTest, UserNamesCannotForgeOrShadowAnotherLine) {
  struct Account {
    QString user;
    QString password;
  };
  // "%41" must not meet "A"; a tab or line break must not split the line.
  const std::vector<Account> accounts = {
      {QStringLiteral("A"), QStringLiteral("1")},    {QStringLiteral("%41"), QStringLiteral("2")},
      {QStringLiteral("x\tA"), QStringLiteral("3")}, {QStringLiteral("y\nA"), QStringLiteral("4")},
      {QStringLiteral("玩家"), QStringLiteral("5")},
  };
  QString error;
  for (const Account& a : accounts)
    ASSERT_TRUE(CredentialStore::AddAccount(path, a.user, a.password, &error)) << error.toStdString();
  // Five accounts must give five line breaks; a raw break in "y\nA" would make it six.
  EXPECT_EQ(ReadAll(path).count('\n'), static_cast<qsizetype>(accounts.size()));
  // Passwords differ, so each name finding its own password shows it found its own line.
  for (const Account& a : accounts)
    EXPECT_TRUE(CredentialStore::Check(path, a.user, a.password)) << a.user.toStdString();
  EXPECT_FALSE(CredentialStore::Check(path, QStringLiteral("A"), QStringLiteral("2")));
}

// A name has at most one line: adding it again puts the new hash in place of the old one, so the
// old password stops working. The account "keep" is there to show that neither the replacement nor
// the removal touches its neighbours.
TEST_F(CredentialStoreTest, AddingAgainReplacesAndRemovingForgets) {
  QString error;
  ASSERT_TRUE(CredentialStore::AddAccount(path, QStringLiteral("u"), QStringLiteral("old"), &error));
  ASSERT_TRUE(CredentialStore::AddAccount(path, QStringLiteral("keep"), QStringLiteral("k"), &error));
  ASSERT_TRUE(CredentialStore::AddAccount(path, QStringLiteral("u"), QStringLiteral("new"), &error));
  EXPECT_FALSE(CredentialStore::Check(path, QStringLiteral("u"), QStringLiteral("old")));
  EXPECT_TRUE(CredentialStore::Check(path, QStringLiteral("u"), QStringLiteral("new")));
  // The tab ties the match to the end of a name, and "keep" ends in another letter, so this counts
  // the lines of "u" alone.
  EXPECT_EQ(ReadAll(path).count("u\t"), 1);

  EXPECT_TRUE(CredentialStore::RemoveAccount(path, QStringLiteral("u"), &error));
  EXPECT_FALSE(CredentialStore::Check(path, QStringLiteral("u"), QStringLiteral("new")));
  EXPECT_TRUE(CredentialStore::Check(path, QStringLiteral("keep"), QStringLiteral("k")));
  error.clear();
  EXPECT_FALSE(CredentialStore::RemoveAccount(path, QStringLiteral("u"), &error));
  EXPECT_FALSE(error.isEmpty());
  // A change must leave the file private, not just its first creation.
  EXPECT_EQ(ModeOf(path), 0600u);
}

TEST_F(CredentialStoreTest, DamagedLinesAreSkippedOnReadAndKeptOnChangeAndCrLfIsRead) {
  QString error;
  ASSERT_TRUE(CredentialStore::AddAccount(path, QStringLiteral("good"), QStringLiteral("pw"), &error));
  // Read before the file is overwritten below. The real line and its hash serve as building
  // blocks, so the damaged lines can differ from a good one in a single respect.
  const QByteArray goodLine = ReadAll(path).trimmed();
  const QByteArray hash = goodLine.mid(goodLine.indexOf('\t') + 1);
  // One fault to a line: no name, no tab, no valid hash, an empty hash, an overlong one, then a
  // blank line. The good account comes last and ends in CR LF, so it is found only if the lines
  // before it are skipped and the CR is dropped.
  const QByteArray damaged = "\t" + hash + "\nnotab\nbad\tnot-a-hash\nempty\t\nlong\t" +
                             QByteArray(200, 'x') + "\n\n" + goodLine + "\r\n";
  ASSERT_TRUE(WriteAll(path, damaged));
  EXPECT_TRUE(CredentialStore::Check(path, QStringLiteral("good"), QStringLiteral("pw")));
  // The line without a name carries the hash of this very password, so the empty user is refused
  // for the name and not for a wrong password.
  for (const char* user : {"", "bad"}) {
    EXPECT_FALSE(CredentialStore::Check(path, QString::fromUtf8(user), QStringLiteral("pw"))) << user;
  }
  // A change keeps every line it cannot read, as it was, and says how many.
  EXPECT_EQ(CredentialStore::LinesThatAreNoAccount(path), 2);
  // One addition and one removal, so the damaged lines have to survive two rewrites.
  ASSERT_TRUE(CredentialStore::AddAccount(path, QStringLiteral("new"), QStringLiteral("n"), &error));
  ASSERT_TRUE(CredentialStore::RemoveAccount(path, QStringLiteral("good"), &error));
  const QByteArray after = ReadAll(path);
  for (const QByteArray& line : damaged.split('\n')) {
    // Blank lines need not survive, and the good account has just been removed. The rest is
    // compared untrimmed, so a lost tab at the start or end of a line would fail.
    if (!line.trimmed().isEmpty() && !line.startsWith(goodLine)) {
      EXPECT_TRUE(after.split('\n').contains(line)) << line.toStdString();
    }
  }
  EXPECT_TRUE(CredentialStore::Check(path, QStringLiteral("new"), QStringLiteral("n")));
  EXPECT_FALSE(CredentialStore::Check(path, QStringLiteral("good"), QStringLiteral("pw")));
}

}  // namespace
