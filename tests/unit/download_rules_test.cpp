/*
 * Checks, table by table, the rules that lead from a download's address to a name on disk and to
 * the words the player reads about it. A name is cleaned by DownloadFileName, ProposedDownloadName
 * prefers the server's suggestion and falls back to the address, and ProposedDownloadPath joins
 * the result to a folder. Other tables cover the hidden name of a partial file, the choice of
 * folder, and the decisions on user input and going back. Rows pass in all that a rule is tested
 * on, the clock time included, so nothing is fetched or waited for and the tests can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <QUrl>

#include "browser/DownloadRules.h"
#include "engine/DownloadFiles.h"
#include "platform/DownloadTexts.h"
#include "qt_print.h"

namespace {

// The address is split at its slashes before it is decoded. In a%2Fb.zip the %2F is still part of
// the last segment; it turns into a slash on decoding and is then dropped, which gives ab.zip.
// Decoding first would give b.zip. The query and the fragment take no part in the name.
TEST(DownloadFileName, LastPathSegmentDecodedAndMadeHarmless) {
  struct Case {
    QString url;
    QString name;
  };
  // Cleaning can bring characters together that stood apart: .%0A. becomes two dots once the line
  // feed is gone, and must still end as the fallback name. The fallback also answers a null
  // address and one that ends in a slash, where the last segment is empty; the folder's name dir
  // is not taken instead.
  const std::vector<Case> cases = {
      {QStringLiteral("http://h.test/files/setup.exe"), QStringLiteral("setup.exe")},
      {QStringLiteral("http://h.test/files/setup.exe?name=other.txt#frag"), QStringLiteral("setup.exe")},
      {QStringLiteral("http://h.test/a%20b.zip"), QStringLiteral("a b.zip")},
      {QStringLiteral("http://h.test/%E6%B8%B8%E6%88%8F.zip"), QStringLiteral("游戏.zip")},
      {QStringLiteral("http://h.test/archive.tar.gz"), QStringLiteral("archive.tar.gz")},
      // An encoded separator is not a new segment, and is removed.
      {QStringLiteral("http://h.test/dir/a%2Fb.zip"), QStringLiteral("ab.zip")},
      {QStringLiteral("http://h.test/a%5Cb.zip"), QStringLiteral("ab.zip")},
      {QStringLiteral("http://h.test/..%2F..%2Fetc%2Fpasswd"), QStringLiteral("etcpasswd")},
      {QStringLiteral("http://h.test/x/%2E%2E"), QStringLiteral("download")},
      {QStringLiteral("http://h.test/a..b"), QStringLiteral("ab")},
      // Hidden files and stray blanks.
      {QStringLiteral("http://h.test/.bashrc"), QStringLiteral("bashrc")},
      {QStringLiteral("http://h.test/%20%20x.zip%20"), QStringLiteral("x.zip")},
      {QStringLiteral("http://h.test/a%0Ab%00c%7F.zip"), QStringLiteral("abc.zip")},
      {QStringLiteral("http://h.test/.%0A."), QStringLiteral("download")},
      // Invisible marks: a right-to-left override, zero-width and C1 controls.
      {QStringLiteral("http://h.test/invoice%E2%80%AEtxt.exe"), QStringLiteral("invoicetxt.exe")},
      {QStringLiteral("http://h.test/a%E2%80%8Bb%EF%BB%BF%C2%85%E2%80%A8.zip"), QStringLiteral("ab.zip")},
      {QStringLiteral("http://h.test/.%E2%80%8E.%E2%81%A6%2F"), QStringLiteral("download")},
      // Nothing left.
      {QStringLiteral("http://h.test/"), QStringLiteral("download")},
      {QStringLiteral("http://h.test"), QStringLiteral("download")},
      {QStringLiteral("http://h.test/dir/"), QStringLiteral("download")},
      {QStringLiteral("http://h.test/%20"), QStringLiteral("download")},
      {QString(), QStringLiteral("download")},
  };
  for (const Case& c : cases) EXPECT_EQ(DownloadFileName(c.url), c.name) << c.url.toStdString();
}

// The limit is in UTF-8 bytes, not characters, and the cut is taken from the stem. For 100 times 游
// plus .zip, 304 bytes come in; 251 bytes are left beside the extension, which hold 83 whole
// characters, so at most 249 + 4 = 253 bytes come out.
TEST(DownloadFileName, LongNamesFitTheFileSystemAndKeepTheirExtension) {
  struct Case {
    QString stem;
    QString ext;
    // False only skips the check of the ending. The last row has an extension of 21 characters
    // with its dot, and the test leaves open how much of it survives.
    bool keepsExt;
  };
  const std::vector<Case> cases = {
      {QString(300, QLatin1Char('a')), QStringLiteral(".zip"), true},
      {QString(300, QLatin1Char('a')), QString(), false},
      {QString(100, QChar(u'游')), QStringLiteral(".zip"), true},            // 3 bytes each
      {QString::fromUtf8("😀").repeated(100), QStringLiteral(".exe"), true},  // surrogate pairs
      {QString::fromUtf8("😀").repeated(100), QString(), false},
      {QString(300, QLatin1Char('a')), QStringLiteral(".") + QString(20, QLatin1Char('e')), false},
  };
  for (const Case& c : cases) {
    // Percent-encoding the whole name keeps it a single path segment and yields plain ASCII, so
    // fromLatin1 loses nothing.
    const QString url =
        QStringLiteral("http://h.test/") + QString::fromLatin1(QUrl::toPercentEncoding(c.stem + c.ext));
    const QString name = DownloadFileName(url);
    SCOPED_TRACE(name.toStdString());
    EXPECT_LE(name.toUtf8().size(), 255);
    // The lower bound leaves room for whole characters: an emoji takes four bytes, so 63 of them,
    // 252 bytes, are the most that fit without an extension.
    EXPECT_GE(name.toUtf8().size(), 240);  // cut, not emptied
    // Half of a surrogate pair has no UTF-8 form and would be replaced on the way, so the round
    // trip would no longer give the same string.
    EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name) << "no half of a surrogate pair";
    // Two UTF-16 units are two letters in the first rows but exactly one emoji in others, so this
    // also holds for names made of surrogate pairs.
    EXPECT_TRUE(name.startsWith(c.stem.left(2)));
    if (c.keepsExt) {
      EXPECT_TRUE(name.endsWith(c.ext));
    }
  }
  // 251 + 4 is exactly 255 bytes, so this name must come back uncut: shortening starts above the
  // limit, not at it.
  const QString exact = QString(251, QLatin1Char('b')) + QStringLiteral(".zip");
  EXPECT_EQ(DownloadFileName(QStringLiteral("http://h.test/") + exact), exact);
}

// Slashes at the end of the folder collapse into one before the name is joined. The root is the
// special case, since trimming its only slash would turn an absolute path into a relative one. An
// empty folder gives the bare name with no slash in front.
TEST(ProposedDownloadPath, NameInsideTheFolder) {
  struct Case {
    QString folder;
    QString path;
  };
  const QString url = QStringLiteral("http://h.test/dl/game%20setup.exe");
  const std::vector<Case> cases = {
      {QStringLiteral("/home/p/Downloads"), QStringLiteral("/home/p/Downloads/game setup.exe")},
      {QStringLiteral("/home/p/Downloads/"), QStringLiteral("/home/p/Downloads/game setup.exe")},
      {QStringLiteral("/home/p/Downloads//"), QStringLiteral("/home/p/Downloads/game setup.exe")},
      {QStringLiteral("/"), QStringLiteral("/game setup.exe")},
      {QString(), QStringLiteral("game setup.exe")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProposedDownloadPath(url, c.folder), c.path) << c.folder.toStdString();
  // The last segment decodes to ../../.ssh/x and loses its dots and slashes before the join, so
  // the result stays directly inside /d.
  EXPECT_EQ(ProposedDownloadPath(QStringLiteral("http://h.test/..%2F..%2F.ssh%2Fx"), QStringLiteral("/d")),
            QStringLiteral("/d/sshx"));
}

// Going back needs all of these: the download is not complete, the browser has not gone back for
// it yet, and the page shown has the download's own address. Addresses must match as written, so
// one extra slash at the end is enough for false. Two empty addresses are equal but still give
// false.
TEST(ShouldGoBackForDownload, OnceAndOnlyOnTheDownloadsOwnAddress) {
  struct Case {
    bool complete;
    bool wentBack;
    QString shown;
    QString download;
    bool goBack;
  };
  const QString d = QStringLiteral("http://h.test/setup.exe");
  const std::vector<Case> cases = {
      {false, false, d, d, true},
      {false, true, d, d, false},
      {true, false, d, d, false},
      {false, false, QStringLiteral("http://h.test/page"), d, false},
      {false, false, d + QLatin1Char('/'), d, false},
      {false, false, QString(), QString(), false},
      {false, false, QString(), d, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShouldGoBackForDownload(c.complete, c.wentBack, c.shown, c.download), c.goBack)
        << c.complete << c.wentBack << " " << c.shown.toStdString();
  }
}

// The fallback is decided after cleaning, not before. A suggestion of two dots or a lone
// zero-width space is not empty when it arrives, yet nothing is left of it, so the address
// supplies the name; if that has none either, the result is download.
TEST(ProposedDownloadName, TheServersNameWinsAndIsMadeHarmless) {
  struct Case {
    QString suggested;  // as the engine read Content-Disposition
    QString url;
    QString name;
  };
  const QString url = QStringLiteral("http://h.test/dl/cd-plain");
  const std::vector<Case> cases = {
      {QStringLiteral("report-2024.pdf"), url, QStringLiteral("report-2024.pdf")},
      {QStringLiteral("遊戲補丁 v1.2.zip"), url, QStringLiteral("遊戲補丁 v1.2.zip")},
      // The same rule as for the URL's name.
      {QStringLiteral("../../.bashrc"), url, QStringLiteral("bashrc")},
      {QStringLiteral("a\\b/c.exe"), url, QStringLiteral("abc.exe")},
      {QStringLiteral("invoice\u202Etxt.exe"), url, QStringLiteral("invoicetxt.exe")},
      {QStringLiteral(".hidden."), url, QStringLiteral("hidden")},
      // No usable name from the server: the URL's.
      {QString(), url, QStringLiteral("cd-plain")},
      {QStringLiteral("   "), url, QStringLiteral("cd-plain")},
      {QStringLiteral(".."), url, QStringLiteral("cd-plain")},
      {QStringLiteral("\u200B"), QStringLiteral("http://h.test/"), QStringLiteral("download")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProposedDownloadName(c.suggested, c.url), c.name) << c.suggested.toStdString();
  // This form takes the server's name before the address and the folder. Here r.pdf wins over
  // cd-plain.
  EXPECT_EQ(ProposedDownloadPath(QStringLiteral("r.pdf"), url, QStringLiteral("/home/p/Downloads/")),
            QStringLiteral("/home/p/Downloads/r.pdf"));
  // The server's name is held to the same limit in bytes: 304 come in and at most 255 may come
  // out.
  const QString longName = QString(300, QLatin1Char('x')) + QStringLiteral(".zip");
  EXPECT_LE(ProposedDownloadName(longName, url).toUtf8().size(), 255);
}

// The list is in order of preference. Paths are normalised first, so /home/p/ and /home/p count as
// one folder and are listed once, and /d/../e becomes /e. Relative paths are left out, because
// they would resolve against the working folder. The list can be empty, which a caller has to
// handle.
TEST(DownloadFolderCandidates, DownloadFolderThenHomeNeverTheWorkingFolder) {
  struct Case {
    QString downloads;
    QString home;
    QStringList folders;
  };
  const std::vector<Case> cases = {
      {QStringLiteral("/home/p/Downloads"),
       QStringLiteral("/home/p"),
       {QStringLiteral("/home/p/Downloads"), QStringLiteral("/home/p")}},
      {QStringLiteral("/home/p/"), QStringLiteral("/home/p"), {QStringLiteral("/home/p")}},
      {QString(), QStringLiteral("/home/p"), {QStringLiteral("/home/p")}},
      {QStringLiteral("Downloads"), QStringLiteral("/home/p"), {QStringLiteral("/home/p")}},
      {QStringLiteral("/d/../e"), QString(), {QStringLiteral("/e")}},
      {QString(), QString(), {}},
      {QStringLiteral("."), QStringLiteral("relative"), {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DownloadFolderCandidates(c.downloads, c.home), c.folders) << c.downloads.toStdString();
}

// The partial name is a dot, the file's name, the download's id and .part; from the second attempt
// on, the attempt follows the id, as in 7-2. A name that would grow too long is replaced by the
// word download, not cut.
TEST(PartialDownloadName, HiddenBesideTheFileAndWithinTheNameLimit) {
  struct Case {
    QString name;
    int attempt;
    QString partial;
  };
  const QString fits =
      QString(236, QLatin1Char('n')) + QStringLiteral(".z");  // 254 with ".", ".7", ".part", ".download"
  // With id 7, the dot, .7, .part and .download add 1 + 2 + 5 + 9 = 17 bytes. The 238 bytes of
  // fits reach 255 with them, and this one more byte makes 256, which switches to the short form.
  const QString tooLong = fits + QLatin1Char('n');
  const std::vector<Case> cases = {
      {QStringLiteral("a.zip"), 0, QStringLiteral(".a.zip.7.part")},
      {QStringLiteral("a.zip"), 2, QStringLiteral(".a.zip.7-2.part")},
      {fits, 0, QLatin1Char('.') + fits + QStringLiteral(".7.part")},
      {tooLong, 0, QStringLiteral(".download-7.part")},
      {tooLong, 3, QStringLiteral(".download-7-3.part")},
      {QString(), 0, QStringLiteral(".download-7.part")},
  };
  for (const Case& c : cases) {
    const QString partial = PartialDownloadName(c.name, 7, c.attempt);
    EXPECT_EQ(partial, c.partial) << c.name.size();
    // The limit has to hold with a further .download at the end, so that ending is counted here
    // although PartialDownloadName does not add it.
    EXPECT_LE((partial + QStringLiteral(".download")).toUtf8().size(), 255);
  }
}

// An input time counts when it is not ahead of now, is at most kUserDownloadWindowMs old and is
// not the one already spent. Since spent holds the time of the input that was used, a later press
// has a different time and is accepted again. -1 stands for no input, or none spent.
TEST(IsUserStartedDownload, OnlyShortlyAfterTheUsersOwnInputAndOncePerPress) {
  const qint64 now = 100000;
  struct Case {
    qint64 input, spent;
    bool offered;
  };
  const Case cases[] = {
      {-1, -1, false},                               // no input ever
      {now, -1, true},                               // just now
      {now - 300, -1, true},                         // a little ago
      {now - kUserDownloadWindowMs, -1, true},       // at the edge
      {now - kUserDownloadWindowMs - 1, -1, false},  // past it
      {now + 1, -1, false},                          // ahead of the clock
      {now - 300, now - 300, false},                 // that press started a download already
      {now - 300, now - 5000, true},                 // a new press after an earlier download
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsUserStartedDownload(c.input, c.spent, now), c.offered) << c.input << " " << c.spent;
}

// The percentage is rounded down, so one byte short of the total shows 99 and not 100, and it
// stops at 100 when more arrives than was announced. Without a positive total it is -1, and the
// text then gives only the bytes received, with a negative count shown as 0 B.
TEST(DownloadProgressText, PercentAndBytes) {
  struct Case {
    qint64 received;
    qint64 total;
    int percent;
    QString text;
  };
  // The unit is chosen before the number is rounded. 1048575 bytes are still below 1 MB, so they
  // are written in KB and round up to 1024.0 KB.
  const std::vector<Case> cases = {
      {0, 1000, 0, QStringLiteral("0% (0 B / 1000 B)")},
      {512 * 1024, 1024 * 1024, 50, QStringLiteral("50% (512.0 KB / 1.0 MB)")},
      {1024 * 1024 - 1, 1024 * 1024, 99, QStringLiteral("99% (1024.0 KB / 1.0 MB)")},
      {10LL << 30, 10LL << 30, 100, QStringLiteral("100% (10.00 GB / 10.00 GB)")},
      {(5LL << 30) + 1, 10LL << 30, 50, QStringLiteral("50% (5.00 GB / 10.00 GB)")},
      // The server sent more than it announced, or announced nothing.
      {2000, 1000, 100, QStringLiteral("100% (2.0 KB / 1000 B)")},
      {3 * 1024 * 1024, -1, -1, QStringLiteral("3.0 MB")},
      {-5, 0, -1, QStringLiteral("0 B")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DownloadPercent(c.received, c.total), c.percent) << c.received << "/" << c.total;
    EXPECT_EQ(DownloadProgressText(c.received, c.total), c.text) << c.received << "/" << c.total;
  }
}

// Several reason codes share one message, and a code without a message of its own, such as 99,
// gets the general one. Only parts of the text are compared, so the wording around them may change
// without breaking the test.
TEST(DownloadFailureText, SaysWhyAndThatThePartIsGone) {
  struct Case {
    int reason;
    QString why;
  };
  const std::vector<Case> cases = {
      {3, QStringLiteral("磁碟空間不足")},
      {2, QStringLiteral("沒有權限")},
      {1, QStringLiteral("無法寫入")},
      {6, QStringLiteral("無法寫入")},
      {20, QStringLiteral("網路連線中斷")},
      {22, QStringLiteral("網路連線中斷")},
      {30, QStringLiteral("伺服器出錯")},
      {36, QStringLiteral("伺服器出錯")},
      // The connection closed before the announced length: lost, not the server's fault.
      {38, QStringLiteral("網路連線中斷")},
      {0, QStringLiteral("沒有下載完成")},
      {99, QStringLiteral("沒有下載完成")},
  };
  for (const Case& c : cases) {
    const QString text = DownloadFailureText(DownloadFailureOf(c.reason), QStringLiteral("big.iso"));
    EXPECT_TRUE(text.contains(c.why)) << c.reason << ": " << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("「big.iso」"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("已刪除"))) << text.toStdString();
  }
}

}  // namespace
