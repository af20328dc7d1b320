/*
 * Tests how the launcher claims its cache folder on disk and how a second launcher hands over to
 * the first. The path tests work on text alone. The claim test builds a home folder for each case,
 * claims the cache folder below it, then compares the state, the trace and the disk with what the
 * case expects. Its helpers ask the system directly for file kinds, modes and locks, so the checks
 * do not lean on the code under test. The last two tests cover the choice of window to raise and
 * the reading of the request.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "app/HandOverRules.h"
#include "fakes.h"
#include "platform/ProfileFolder.h"
#include "portal/RuntimeSettings.h"
#include "qt_print.h"

namespace {

// lstat does not follow links, so a link shows as a link and not as the folder behind it. A
// missing path gives 0, which lets callers compare a folder that was never there before and after.
mode_t ModeOf(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_mode;  // kind and permissions
}

// Whether some other open file holds the lock, as a second launcher would see.
bool LockedElsewhere(const QString& lockPath) {
  // Opened without O_CREAT, so the check cannot create the lock file it is asking about; a missing
  // file counts as not locked.
  const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  // flock belongs to the open file, not to the process, so this new descriptor collides even with
  // a lock held by this same run. LOCK_NB makes it fail at once instead of waiting, and a lock
  // taken here by success goes away with the close.
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

// Names of one level only, without descending. Hidden and System bring in dot files and broken
// links, and a missing folder gives an empty list.
QStringList Tree(const QString& folder) {
  QStringList found;
  QDir dir(folder);
  for (const QFileInfo& i :
       dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    found << i.fileName();
  return found;
}

TEST(ProfileFolder, SplitKeepsTheHomeFolderApartFromWhatTheLauncherMakes) {
  struct Case {
    QString path;
    QString base;
    QStringList below;
  };
  const QStringList fixed{QStringLiteral("AppData"), QStringLiteral("Local"), QStringLiteral("Temp"),
                          QStringLiteral("Wrenfold")};
  const std::vector<Case> cases = {
      {CachePathFor(QStringLiteral("/home/p")), QStringLiteral("/home/p"), fixed},
      {CachePathFor(QStringLiteral("/home/玩家 one/")), QStringLiteral("/home/玩家 one"), fixed},
      {QStringLiteral("/tmp/x/cache"), QStringLiteral("/tmp/x"), {QStringLiteral("cache")}},
      {QStringLiteral("/cache"), QStringLiteral("/"), {QStringLiteral("cache")}},
      {QStringLiteral("/"), QString(), {}},
      {QStringLiteral("relative/cache"), QString(), {}},
      {QStringLiteral("/home/p/.."), QString(), {}},
      {QString(), QString(), {}},
  };
  for (const Case& c : cases) {
    // A path that ends in the fixed tail is cut above all four of its names, so the base is the
    // home folder. Another absolute path gives up only its last name: "/tmp/x/cache" becomes
    // "/tmp/x" and "cache". Root, relative and ".." paths give no parts at all.
    const CacheFolderParts parts = SplitCachePath(c.path);
    EXPECT_EQ(parts.base, c.base) << c.path.toStdString();
    EXPECT_EQ(parts.below, c.below) << c.path.toStdString();
  }
}

TEST(ProfileFolder, NoHomeFolderMeansNoCacheFolder) {
  // The toolkit answers "/" when HOME is unset: the cache folder must not
  // land at the root of the file system.
  for (const char* home : {"", "/", "//", "/.", "/tmp/..", "relative/home", "./home"})
    EXPECT_EQ(CachePathFor(QString::fromUtf8(home)), QString()) << home;
}

TEST(ProfileFolder, HandOverSocketLivesInThePrivateFolderWhenItFits) {
  EXPECT_EQ(HandOverSocketPath(QStringLiteral("/home/p/cache")),
            QStringLiteral("/home/p/cache/launcher.sock"));
  EXPECT_EQ(HandOverSocketPath(QString()), QString());
  // A Unix socket address on Linux has room for 108 bytes of path. This folder is 121 characters
  // before the socket name is added, so the answer is empty rather than a cut path.
  EXPECT_EQ(HandOverSocketPath(QStringLiteral("/") + QString(120, QLatin1Char('x'))), QString());
}

// Each case builds a home folder in a fresh temporary folder, claims its
// cache folder and looks at the outcome, the trace and what is on disk.
TEST(ProfileFolder, ClaimMakesAPrivateFolderOrRunsOffTheRecord) {
  struct Case {
    const char* what;
    std::function<QString(const QString& root)> setUp;  // answers the home folder
    ProfileState state;
    QString trace;  // empty: none
  };
  const auto cacheOf = [](const QString& home) { return CachePathFor(home); };
  // The mode is set by chmod because the one given at creation would be narrowed by the umask.
  // Only the last folder gets it; parents made on the way keep the default.
  const auto mkpath = [](const QString& path, mode_t mode) {
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), mode);
  };
  // symlink makes no parent folders, so they are made first. The target need not exist.
  const auto link = [](const QString& target, const QString& at) {
    QDir().mkpath(QFileInfo(at).path());
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
  };
  const std::vector<Case> cases = {
      {"fresh home",
       [](const QString& root) { return root + QStringLiteral("/home"); },
       ProfileState::Ready,
       {}},
      {"cache folder already there and open to all",
       [&](const QString& root) {
         mkpath(cacheOf(root + QStringLiteral("/home")), 0755);
         return root + QStringLiteral("/home");
       },
       ProfileState::Ready,
       {}},
      {"cache folder is a link",
       [&](const QString& root) {
         // The target is left at 0755 so that a claim which followed the link and tightened the
         // mode would show up in the comparison below.
         mkpath(root + QStringLiteral("/target"), 0755);
         link(root + QStringLiteral("/target"), cacheOf(root + QStringLiteral("/home")));
         return root + QStringLiteral("/home");
       },
       ProfileState::OffTheRecord, kOffTheRecordNotAFolderTrace},
      {"a folder on the way is a link",
       [&](const QString& root) {
         mkpath(root + QStringLiteral("/target"), 0755);
         // The link sits at the first name below home, so looking only at the last folder of the
         // path would miss it.
         link(root + QStringLiteral("/target"), root + QStringLiteral("/home/AppData"));
         return root + QStringLiteral("/home");
       },
       ProfileState::OffTheRecord, kOffTheRecordNotAFolderTrace},
      {"cache folder is a file",
       [&](const QString& root) {
         const QString cache = cacheOf(root + QStringLiteral("/home"));
         // Only the parent is made, which leaves the last name free for a plain file.
         QDir().mkpath(QFileInfo(cache).path());
         QFile f(cache);
         f.open(QIODevice::WriteOnly);
         return root + QStringLiteral("/home");
       },
       ProfileState::OffTheRecord, kOffTheRecordNotAFolderTrace},
      {"lock file is a link",
       [&](const QString& root) {
         const QString cache = cacheOf(root + QStringLiteral("/home"));
         mkpath(cache, 0700);
         mkpath(root + QStringLiteral("/target"), 0755);
         // The link points at a name that does not exist yet. Creating the lock file through it
         // would make "made" appear in the target folder, and the comparison of its contents would
         // catch that.
         link(root + QStringLiteral("/target/made"), cache + QStringLiteral("/launcher.lock"));
         return root + QStringLiteral("/home");
       },
       ProfileState::OffTheRecord, kOffTheRecordNotAFolderTrace},
      {"home folder missing", [](const QString& root) { return root + QStringLiteral("/gone/home"); },
       ProfileState::OffTheRecord, kOffTheRecordNoHomeTrace},
      {"home folder is a file",
       [](const QString& root) {
         QFile f(root + QStringLiteral("/file"));
         f.open(QIODevice::WriteOnly);
         return f.fileName();
       },
       ProfileState::OffTheRecord, kOffTheRecordNoHomeTrace},
      // Not even root may make a folder there.
      {"home folder cannot be written", [](const QString&) { return QStringLiteral("/proc"); },
       ProfileState::OffTheRecord, kOffTheRecordCannotMakeTrace},
      {"no home folder", [](const QString&) { return QStringLiteral("/"); }, ProfileState::OffTheRecord,
       kOffTheRecordNoHomeTrace},
      {"home folder is a link to the root",
       [&](const QString& root) {
         // The text of this path is not "/", so only looking at what it leads to shows that the
         // home folder is the root.
         link(QStringLiteral("/"), root + QStringLiteral("/rootlink/x"));
         return root + QStringLiteral("/rootlink/x");
       },
       ProfileState::OffTheRecord, kOffTheRecordNoHomeTrace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir().mkpath(root.path() + QStringLiteral("/home"));
    const QString home = c.setUp(root.path());
    const QString cache = CachePathFor(home);
    // Taken after the set-up and before the claim. In cases without a target folder both values
    // are empty or 0, so the later checks also show that the claim did not create one.
    const QStringList targetBefore = Tree(root.path() + QStringLiteral("/target"));
    const mode_t targetMode = ModeOf(root.path() + QStringLiteral("/target"));
    TraceCapture traces;
    const ProfileClaim claim = ClaimProfileFolder(cache);
    EXPECT_EQ(claim.state, c.state);
    EXPECT_EQ(traces.lines, c.trace.isEmpty() ? QStringList() : QStringList{c.trace});
    // What a link points at is never changed or filled.
    EXPECT_EQ(Tree(root.path() + QStringLiteral("/target")), targetBefore);
    EXPECT_EQ(ModeOf(root.path() + QStringLiteral("/target")), targetMode);
    if (c.state != ProfileState::Ready) {
      // Off the record there is no path at all, so a caller has no folder to write to by mistake.
      EXPECT_EQ(claim.path, QString());
      continue;
    }
    EXPECT_EQ(claim.path, cache);
    // Folders the claim made are private, and the cache folder always is;
    // folders the user made on the way are theirs.
    const bool madeAll = std::string(c.what) == "fresh home";
    // Climbs from the cache folder by dropping one name at a time: Wrenfold, Temp, Local, AppData,
    // then stops at home without checking it. The cache must lie below home, since the parent of
    // "/" is "/" and the loop would not end.
    for (QString folder = cache; folder != home; folder = QFileInfo(folder).path()) {
      if (folder == cache || madeAll) {
        EXPECT_EQ(ModeOf(folder), static_cast<mode_t>(S_IFDIR | 0700)) << folder.toStdString();
      }
    }
    // The whole mode is compared, so the lock must be a regular file as well as private.
    EXPECT_EQ(ModeOf(cache + QStringLiteral("/launcher.lock")), static_cast<mode_t>(S_IFREG | 0600));
    EXPECT_TRUE(LockedElsewhere(cache + QStringLiteral("/launcher.lock")));
    // The lock is the run's: a second claim, even from this run, finds it held.
    EXPECT_EQ(ClaimProfileFolder(cache).state, ProfileState::InUse);
  }
}

TEST(ProfileFolder, AFolderHeldByAnotherLauncherIsInUse) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString cache = root.path() + QStringLiteral("/cache");
  ASSERT_TRUE(QDir().mkpath(cache));
  const int other =
      ::open(QFile::encodeName(cache + QStringLiteral("/launcher.lock")).constData(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(other, 0);
  // Has to succeed before the claim, or the claim would find the lock free and take it.
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  TraceCapture traces;
  const ProfileClaim claim = ClaimProfileFolder(cache);
  EXPECT_EQ(claim.state, ProfileState::InUse);
  // Unlike off the record, the path is kept here; HandOverSocketPath needs the folder to name the
  // socket.
  EXPECT_EQ(claim.path, cache);
  EXPECT_TRUE(traces.lines.isEmpty());  // the caller decides what to say
  ::close(other);
}

TEST(HandOverRules, RaisesTheVisibleGameWindowElseThePortal) {
  using K = TopWindowKind;
  struct Case {
    QList<TopWindow> windows;
    int expected;
  };
  // The expected value is an index into the list, or -1 for no window. A visible game window wins
  // over the portal, and of two visible ones the later wins: games at 1 and 2 give 2.
  const std::vector<Case> cases = {
      {{{K::Portal, true}}, 0},
      {{{K::Portal, false}}, 0},  // hidden: shown again
      {{{K::Other, true}, {K::Portal, false}, {K::Game, true}}, 2},
      {{{K::Portal, false}, {K::Game, true}, {K::Game, true}}, 2},
      {{{K::Portal, true}, {K::Game, false}}, 0},  // a game window made ahead of time stays hidden
      {{{K::Other, true}}, -1},                    // developer tools are not the launcher's window
      {{}, -1},
  };
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(WindowToRaise(cases[i].windows), cases[i].expected) << i;
}

TEST(HandOverRules, OnlyTheOneRequestRaisesAndLongInputEnds) {
  struct Case {
    QByteArray received;
    bool done;
    bool raise;
  };
  // Reading ends at a newline, or without one once the input is too long, as with 16 bytes. Only
  // the exact bytes "raise\n" raise a window; a carriage return, capitals or anything before or
  // after them do not.
  const std::vector<Case> cases = {
      {"raise\n", true, true},      {"rai", false, false},
      {"raise", false, false},      {"raise\r\n", true, false},
      {"RAISE\n", true, false},     {"x\nraise\n", true, false},
      {"raise\nmore", true, false}, {QByteArray(16, 'r'), true, false},
  };
  for (const Case& c : cases) {
    // Starts as true so that a call which forgets to write the answer fails the rows expecting
    // false.
    bool raise = true;
    EXPECT_EQ(HandOverLineDone(c.received, &raise), c.done) << c.received.constData();
    EXPECT_EQ(raise, c.raise) << c.received.constData();
  }
}

}  // namespace
