// Addresses handed to the user's browser: only http/https with a host and no
// control character, read the same by the strict and the lenient parser.
#include <QRegularExpression>

#include "FuzzSupport.h"
#include "platform/ExternalUrl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<QString> tokens = [] {
    std::vector<QString> t = fuzz::UrlTokens();
    t.insert(t.end(), {QStringLiteral("mailto:"), QStringLiteral("ftp://"), QStringLiteral("h.test"),
                       QStringLiteral("[::1]"), QStringLiteral("127.0.0.1"), QStringLiteral("\u0000"),
                       QStringLiteral("\u007f"), QStringLiteral("\u009b"), QStringLiteral("\u200b"),
                       QStringLiteral("http:"), QStringLiteral("//"), QStringLiteral("xn--"),
                       QStringLiteral("%0a"), QStringLiteral("user:pw@")});
    return t;
  }();
  FuzzedDataProvider p(data, size);
  const QString url = fuzz::OneText(p, tokens);
  const bool safe = IsSafeExternalUrl(url);
  const std::string detail = "url " + fuzz::Show(url);

  if (safe) {
    for (const QChar c : url) FUZZ_CHECK(c.category() != QChar::Other_Control, detail);
    // What the platform layer builds from the text, and any other reader, sees a web address.
    for (const QUrl::ParsingMode mode : {QUrl::StrictMode, QUrl::TolerantMode}) {
      const QUrl u(url, mode);
      FUZZ_CHECK(u.isValid(), detail);
      FUZZ_CHECK(u.scheme() == QLatin1String("http") || u.scheme() == QLatin1String("https"), detail);
      FUZZ_CHECK(!u.host().isEmpty(), detail);
    }
    const QString lower = url.toLower();
    FUZZ_CHECK(lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://")) ||
                   lower.startsWith(QLatin1String("http:")) || lower.startsWith(QLatin1String("https:")),
               detail);
  }
  // Plain web addresses pass.
  static const QRegularExpression plain(QStringLiteral(
      "^https?://[a-z0-9]{1,20}(\\.[a-z0-9]{1,20}){0,4}(:[0-9]{1,4})?(/[A-Za-z0-9/._?=&-]*)?\\z"));
  if (plain.match(url).hasMatch()) FUZZ_CHECK(safe, detail);
  return 0;
}
