// The proposed name of a download: a safe single file name within the file
// system's limit, inside the download folder.
#include "FuzzSupport.h"
#include "browser/DownloadRules.h"

namespace {

QString ExpectedFolderPart(const QString& folder) {
  QString base = folder;
  while (base.size() > 1 && base.endsWith(QLatin1Char('/'))) base.chop(1);
  if (base.isEmpty()) return QString();
  return base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<QString> urlTokens = [] {
    std::vector<QString> t = fuzz::UrlTokens();
    t.insert(t.end(), {QStringLiteral(".exe"), QStringLiteral(".tar.gz"), QStringLiteral("."),
                       QStringLiteral("%5C"), QStringLiteral("%7F"), QStringLiteral("%1F"),
                       QStringLiteral("%E6%9C%8D"), QStringLiteral("%F0%9F%8E%AE"), QStringLiteral("%FF"),
                       QStringLiteral("%ED%A0%80"), QString(40, QLatin1Char('a')), QString(30, QChar(0x670d)),
                       QStringLiteral("\U0001F3AE\U0001F3AE\U0001F3AE\U0001F3AE"),
                       QStringLiteral("/home/u/Downloads"), QStringLiteral("下载"), QStringLiteral("//")});
    return t;
  }();
  FuzzedDataProvider p(data, size);
  // Raw input: the address, then the folder on the next line.
  const QStringList texts = fuzz::Texts(p, 2, urlTokens, 24);
  const QString& url = texts[0];
  const QString& folder = texts[1];

  // The same text as the server's own name (Content-Disposition) goes the same way.
  const QString fromServer = ProposedDownloadName(folder, url);
  const std::string serverDetail = "suggested " + fuzz::Show(folder) + " name " + fuzz::Show(fromServer);
  FUZZ_CHECK(!fromServer.isEmpty() && !fromServer.startsWith(QLatin1Char('.')), serverDetail);
  FUZZ_CHECK(!fromServer.contains(QLatin1Char('/')) && !fromServer.contains(QStringLiteral("..")),
             serverDetail);
  FUZZ_CHECK(fromServer.toUtf8().size() <= 255, serverDetail);

  const QString name = DownloadFileName(url);
  const std::string detail = "url " + fuzz::Show(url) + " name " + fuzz::Show(name);
  FUZZ_CHECK(!name.isEmpty(), detail);
  FUZZ_CHECK(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')), detail);
  FUZZ_CHECK(!name.contains(QStringLiteral("..")), detail);
  FUZZ_CHECK(name != QLatin1String("."), detail);
  // A leading dot would hide the file.
  FUZZ_CHECK(!name.startsWith(QLatin1Char('.')), detail);
  for (const QChar c : name) {
    FUZZ_CHECK(c.category() != QChar::Other_Control && c.category() != QChar::Other_Format, detail);
  }
  FUZZ_CHECK(name.toUtf8().size() <= 255, detail);
  // Cutting to the limit never leaves half a surrogate pair.
  for (qsizetype i = 0; i < name.size(); ++i) {
    if (name[i].isHighSurrogate()) FUZZ_CHECK(i + 1 < name.size() && name[i + 1].isLowSurrogate(), detail);
    if (name[i].isLowSurrogate()) FUZZ_CHECK(i > 0 && name[i - 1].isHighSurrogate(), detail);
  }

  const QString path = ProposedDownloadPath(url, folder);
  FUZZ_CHECK(path == ExpectedFolderPart(folder) + name,
             detail + " folder " + fuzz::Show(folder) + " path " + fuzz::Show(path));
  return 0;
}
