// The web-request rule: a web page never gets a local-scheme resource, and
// never a loopback address in any form the engine's URL parser reads, unless
// the page itself came from a local address.
#include "FuzzSupport.h"
#include "engine/RequestRules.h"

namespace {

bool IsWebScheme(const QString& s) {
  return s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("ws") ||
         s == QLatin1String("wss");
}

// One part of an IPv4 address written in one of the bases the parser takes.
QString Part(quint64 value, int base, bool upper) {
  switch (base) {
    case 0:
      return QString::number(value);
    case 1:
      return QStringLiteral("0") + QString::number(value, 8);
    default: {
      const QString hex = QString::number(value, 16);
      return (upper ? QStringLiteral("0X") + hex.toUpper() : QStringLiteral("0x") + hex);
    }
  }
}

// A loopback host in one of its many spellings.
QString LoopbackHost(quint32 low, quint32 form) {
  const quint32 address = (form & 1 ? 0x7F000000u : 0x00000000u) | (low & 0x00FFFFFFu);
  const int kind = (form >> 1) % 6;
  if (kind == 4) {
    const QString v4 = QStringLiteral("%1.%2.%3.%4")
                           .arg(address >> 24)
                           .arg((address >> 16) & 0xFF)
                           .arg((address >> 8) & 0xFF)
                           .arg(address & 0xFF);
    const QString hex = QStringLiteral("%1:%2").arg(address >> 16, 0, 16).arg(address & 0xFFFF, 0, 16);
    switch ((form >> 4) % 5) {
      case 0:
        return QStringLiteral("[::ffff:") + v4 + QLatin1Char(']');
      case 1:
        return QStringLiteral("[::ffff:") + hex + QLatin1Char(']');
      case 2:
        return QStringLiteral("[0:0:0:0:0:ffff:") + hex + QLatin1Char(']');
      case 3:
        return QStringLiteral("[::") + hex + QLatin1Char(']');
      default:
        return QStringLiteral("[64:ff9b::") + hex + QLatin1Char(']');
    }
  }
  if (kind == 5) {
    static const char* names[] = {"localhost",      "LocalHost", "localhost.", "a.localhost",
                                  "x.y.LOCALHOST.", "[::1]",     "[0::1]",     "[::]"};
    return QString::fromLatin1(names[(form >> 4) % 8]);
  }
  // One to four parts; the last fills the remaining bytes.
  const int parts = kind + 1;
  QStringList out;
  for (int i = 0; i < parts; ++i) {
    const bool last = i == parts - 1;
    const int shift = 8 * (3 - i);
    const quint64 value = last ? (address & (0xFFFFFFFFull >> (8 * i))) : ((address >> shift) & 0xFF);
    out << Part(value, static_cast<int>((form >> (4 + 2 * i)) % 3), (form >> (12 + i)) & 1);
  }
  QString host = out.join(QLatin1Char('.'));
  if ((form >> 20) & 1) host += QLatin1Char('.');
  return host;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<QString> tokens = [] {
    std::vector<QString> t = fuzz::UrlTokens();
    t.insert(t.end(),
             {QStringLiteral("file:"),     QStringLiteral("FiLe://"),      QStringLiteral("qrc:/"),
              QStringLiteral("chrome://"), QStringLiteral("view-source:"), QStringLiteral("ws://"),
              QStringLiteral("blob:"),     QStringLiteral("127.0.0.1"),    QStringLiteral("127.1"),
              QStringLiteral("0x7f"),      QStringLiteral("[::1]"),        QStringLiteral("[::ffff:"),
              QStringLiteral("localhost"), QStringLiteral("10.0.0.1"),     QStringLiteral("192.168."),
              QStringLiteral("[fe80::"),   QStringLiteral(":8088"),        QStringLiteral("%2e"),
              QStringLiteral("\uff0e"),    QStringLiteral("\u3002"),       QStringLiteral("\uff11")});
    return t;
  }();
  FuzzedDataProvider p(data, size);
  const int type = p.ConsumeIntegralInRange<int>(0, 2);
  const bool byBrowser = p.ConsumeBool();
  const quint32 low = p.ConsumeIntegral<quint32>();
  const quint32 form = p.ConsumeIntegral<quint32>();
  const QStringList texts = fuzz::Texts(p, 3, tokens);

  WebRequest r;
  r.initiator = QUrl(texts[0]);
  r.firstParty = QUrl(texts[1]);
  r.target = QUrl(texts[2]);
  r.type = static_cast<RequestType>(type);
  r.navigation = byBrowser ? NavigationOrigin::Browser : NavigationOrigin::Page;
  const bool allowed = AllowWebRequest(r);
  const std::string detail = "initiator " + fuzz::Show(texts[0]) + " first party " + fuzz::Show(texts[1]) +
                             " target " + fuzz::Show(texts[2]) + " type " + std::to_string(type) +
                             (byBrowser ? " by the browser" : " by the page");

  // A page of a public web host gets web addresses of public hosts, its own
  // content (data:, blob:, about:) and nothing else.
  const QString from = r.initiator.scheme().toLower();
  if ((from == QLatin1String("http") || from == QLatin1String("https")) && !r.initiator.host().isEmpty() &&
      HostAddressSpace(r.initiator.host()) == AddressSpace::Public && allowed) {
    const QString to = r.target.scheme().toLower();
    FUZZ_CHECK(IsWebScheme(to) || to == QLatin1String("data") || to == QLatin1String("blob") ||
                   to == QLatin1String("about"),
               detail);
    if (IsWebScheme(to)) FUZZ_CHECK(HostAddressSpace(r.target.host()) == AddressSpace::Public, detail);
  }
  // Nothing a page does turns a file: address into an allowed one.
  if (!r.initiator.isEmpty() || r.type != RequestType::MainFrame || !byBrowser) {
    if (r.target.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0) {
      const QString ctx = (r.initiator.isEmpty() ? r.firstParty : r.initiator).scheme().toLower();
      if (ctx != QLatin1String("devtools") && ctx != QLatin1String("chrome") && ctx != QLatin1String("qrc"))
        FUZZ_CHECK(!allowed, detail);
    }
  }

  // A loopback address in any spelling, asked for by a page of a public
  // host, directly or from an opaque frame in it.
  static const char* schemes[] = {"http", "https", "ws", "wss"};
  const QString host = LoopbackHost(low, form);
  const QUrl target(QString::fromLatin1(schemes[(form >> 24) % 4]) + QStringLiteral("://") + host +
                    QStringLiteral(":8088/json/version"));
  const std::string loopDetail = "loopback target " + fuzz::Show(target.toString());
  FUZZ_CHECK(target.isValid(), loopDetail);
  FUZZ_CHECK(HostAddressSpace(target.host()) == AddressSpace::Loopback,
             loopDetail + " host " + fuzz::Show(target.host()));
  WebRequest local;
  local.target = target;
  local.type = r.type;
  local.navigation = r.navigation;
  const QUrl publisher(QStringLiteral("http://www.orvlgame.test/mini/index/91"));
  if ((form >> 26) & 1) {
    // An opaque frame's request: no initiator, and never one of the
    // launcher's own loads.
    local.firstParty = publisher;
    local.navigation = NavigationOrigin::Page;
  } else {
    local.initiator = publisher;
  }
  FUZZ_CHECK(!AllowWebRequest(local), loopDetail);
  return 0;
}
