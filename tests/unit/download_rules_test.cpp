#include <gtest/gtest.h>

#include <QUrl>

#include "browser/DownloadRules.h"
#include "qt_print.h"

namespace {

TEST(DownloadFileName, LastPathSegmentDecodedAndMadeHarmless) {
  struct Case {
    QString url;
    QString name;
  };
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

TEST(DownloadFileName, LongNamesFitTheFileSystemAndKeepTheirExtension) {
  struct Case {
    QString stem;
    QString ext;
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
    const QString url =
        QStringLiteral("http://h.test/") + QString::fromLatin1(QUrl::toPercentEncoding(c.stem + c.ext));
    const QString name = DownloadFileName(url);
    SCOPED_TRACE(name.toStdString());
    EXPECT_LE(name.toUtf8().size(), 255);
    EXPECT_GE(name.toUtf8().size(), 240);  // cut, not emptied
    EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name) << "no half of a surrogate pair";
    EXPECT_TRUE(name.startsWith(c.stem.left(2)));
    if (c.keepsExt) {
      EXPECT_TRUE(name.endsWith(c.ext));
    }
  }
  const QString exact = QString(251, QLatin1Char('b')) + QStringLiteral(".zip");
  EXPECT_EQ(DownloadFileName(QStringLiteral("http://h.test/") + exact), exact);
}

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
  EXPECT_EQ(ProposedDownloadPath(QStringLiteral("http://h.test/..%2F..%2F.ssh%2Fx"), QStringLiteral("/d")),
            QStringLiteral("/d/sshx"));
}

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

}  // namespace
