/*
 * Decides which requests a page may make by comparing how local the page's host is with how local
 * the target is. A host is first brought to one canonical form, then read as IPv6, as IPv4 or as a
 * name, and names are looked up in the table that LocalNamesFrom builds. The result is an
 * AddressSpace, and a web request passes when the target's value is not below the page's. These
 * comparisons use the enum's numeric order, so reordering it changes the decisions.
 */
#include "engine/RequestRules.h"

#include <array>
#include <optional>

namespace {

using Ipv4 = quint32;
using Ipv6 = std::array<quint8, 16>;

// One part of an IPv4 host: 0x.. hex, 0.. octal, else decimal.
std::optional<quint64> Ipv4Number(QStringView part) {
  // The prefix picks the base: "0x7f" is 127, "010" is 8, a lone "0" is decimal zero and a bare
  // "0x" counts as zero. "08" is refused, because 8 is no octal digit.
  int base = 10;
  if (part.size() >= 2 && part[0] == u'0' && (part[1] == u'x' || part[1] == u'X')) {
    base = 16;
    part = part.mid(2);
    if (part.isEmpty()) return 0;
  } else if (part.size() >= 2 && part[0] == u'0') {
    base = 8;
    part = part.mid(1);
  }
  if (part.isEmpty()) return std::nullopt;
  quint64 value = 0;
  for (const QChar c : part) {
    // 99 is at least as large as any base used here, so a character that is no digit at all fails
    // the same test as a digit too big for the base.
    const int digit = c.isDigit() && c.unicode() < 0x80              ? c.unicode() - u'0'
                      : (c.unicode() >= u'a' && c.unicode() <= u'f') ? c.unicode() - u'a' + 10
                      : (c.unicode() >= u'A' && c.unicode() <= u'F') ? c.unicode() - u'A' + 10
                                                                     : 99;
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
    // Leaving early also keeps a long run of digits from overflowing the 64-bit value.
    if (value > 0xFFFFFFFFull) return 0x100000000ull;  // too big for any part
  }
  return value;
}

// The URL standard's IPv4 reading: one to four parts, the last filling the
// remaining bytes, one trailing dot allowed.
std::optional<Ipv4> ParseIpv4(QStringView host) {
  if (host.endsWith(u'.')) host.chop(1);
  if (host.isEmpty()) return std::nullopt;
  const QList<QStringView> parts = host.split(u'.');
  if (parts.size() > 4) return std::nullopt;
  quint64 result = 0;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const std::optional<quint64> n = Ipv4Number(parts[i]);
    if (!n) return std::nullopt;
    const bool last = i == parts.size() - 1;
    if (!last) {
      if (*n > 255) return std::nullopt;
      result = (result << 8) | *n;
    } else {
      const int bytes = 4 - static_cast<int>(i);
      if (*n >= (1ull << (8 * bytes))) return std::nullopt;
      result = (result << (8 * bytes)) | *n;
    }
  }
  return static_cast<Ipv4>(result);
}

std::optional<Ipv6> ParseIpv6(QStringView host) {
  // The zone after "%" names a network interface and is no part of the address: "fe80::1%eth0" is
  // read as fe80::1.
  if (const qsizetype zone = host.indexOf(u'%'); zone >= 0) host = host.left(zone);
  Ipv6 out{};
  std::array<quint16, 8> words{};
  int count = 0;
  // Counts the groups read before the "::"; -1 means there was none.
  int gap = -1;  // where "::" stands
  qsizetype i = 0;
  if (host.startsWith(u"::")) {
    gap = 0;
    i = 2;
  } else if (host.startsWith(u':')) {
    return std::nullopt;
  }
  while (i < host.size()) {
    if (count == 8) return std::nullopt;
    // An IPv4 tail: the last 32 bits in dotted form.
    const qsizetype nextColon = host.indexOf(u':', i);
    const QStringView piece = host.mid(i, nextColon < 0 ? host.size() - i : nextColon - i);
    if (nextColon < 0 && piece.contains(u'.')) {
      // The dotted tail fills two of the eight groups, so at most six may come before it.
      if (count > 6) return std::nullopt;
      const QList<QStringView> dotted = piece.split(u'.');
      if (dotted.size() != 4) return std::nullopt;
      quint32 v4 = 0;
      for (const QStringView d : dotted) {
        bool ok = false;
        const uint b = d.toUInt(&ok, 10);
        // These parts are decimal only, unlike in Ipv4Number: "010" is 10 here.
        if (!ok || d.isEmpty() || d.size() > 3 || b > 255) return std::nullopt;
        v4 = (v4 << 8) | b;
      }
      words[count++] = static_cast<quint16>(v4 >> 16);
      words[count++] = static_cast<quint16>(v4 & 0xFFFF);
      i = host.size();
      break;
    }
    if (piece.isEmpty() || piece.size() > 4) return std::nullopt;
    bool ok = false;
    const uint w = piece.toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    words[count++] = static_cast<quint16>(w);
    if (nextColon < 0) {
      i = host.size();
    } else if (host.mid(nextColon).startsWith(u"::")) {
      // A second "::" would leave the lengths of the two gaps undecided.
      if (gap >= 0) return std::nullopt;
      gap = count;
      i = nextColon + 2;
    } else {
      i = nextColon + 1;
      // A single colon at the end has no group after it.
      if (i == host.size()) return std::nullopt;
    }
  }
  // Without "::" there must be exactly eight groups. With it there may be at most seven, so the
  // gap stands for at least one group of zeros.
  if (gap < 0 && count != 8) return std::nullopt;
  if (gap >= 0 && count == 8) return std::nullopt;
  std::array<quint16, 8> full{};
  if (gap < 0) {
    full = words;
  } else {
    // Groups after the gap move to the end and the middle stays zero. For "64:ff9b::1", count is 3
    // and gap is 2, so 64 and ff9b stay in front and 1 lands in full[7].
    const int tail = count - gap;
    for (int k = 0; k < gap; ++k) full[k] = words[k];
    for (int k = 0; k < tail; ++k) full[8 - tail + k] = words[gap + k];
  }
  for (int k = 0; k < 8; ++k) {
    out[2 * k] = static_cast<quint8>(full[k] >> 8);
    out[2 * k + 1] = static_cast<quint8>(full[k] & 0xFF);
  }
  return out;
}

AddressSpace SpaceOfIpv4(Ipv4 a) {
  const auto in = [a](Ipv4 net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
  // 0.0.0.0/8 reaches this machine on Linux.
  if (in(0x7F000000, 8) || in(0x00000000, 8)) return AddressSpace::Loopback;
  // The three private ranges 10/8, 172.16/12 and 192.168/16, then link-local 169.254/16 and the
  // shared carrier range 100.64/10.
  if (in(0x0A000000, 8) || in(0xAC100000, 12) || in(0xC0A80000, 16) || in(0xA9FE0000, 16) ||
      in(0x64400000, 10))
    return AddressSpace::Private;
  return AddressSpace::Public;
}

AddressSpace SpaceOfIpv6(const Ipv6& a) {
  const auto zeros = [&a](int from, int to) {
    for (int k = from; k < to; ++k)
      if (a[k] != 0) return false;
    return true;
  };
  const Ipv4 tail = (Ipv4(a[12]) << 24) | (Ipv4(a[13]) << 16) | (Ipv4(a[14]) << 8) | a[15];
  if (zeros(0, 15) && (a[15] == 0 || a[15] == 1)) return AddressSpace::Loopback;  // :: and ::1
  // IPv4 inside: compatible (::a.b.c.d), mapped (::ffff:a.b.c.d),
  // translated (::ffff:0:a.b.c.d) and the NAT64 prefix 64:ff9b::/96.
  if (zeros(0, 12)) return SpaceOfIpv4(tail);
  // Without this, a mapped form of a local address would fall through to Public; ::ffff:7f00:1 has
  // the tail 0x7F000001 and so is Loopback.
  if (zeros(0, 10) && a[10] == 0xFF && a[11] == 0xFF) return SpaceOfIpv4(tail);
  if (zeros(0, 8) && a[8] == 0xFF && a[9] == 0xFF && a[10] == 0 && a[11] == 0) return SpaceOfIpv4(tail);
  if (a[0] == 0x00 && a[1] == 0x64 && a[2] == 0xFF && a[3] == 0x9B && zeros(4, 12)) return SpaceOfIpv4(tail);
  if ((a[0] & 0xFE) == 0xFC) return AddressSpace::Private;  // fc00::/7
  if (a[0] == 0xFE && ((a[1] & 0xC0) == 0x80 || (a[1] & 0xC0) == 0xC0))
    return AddressSpace::Private;  // fe80::/10, fec0::/10
  return AddressSpace::Public;
}

// Names this machine resolves to itself without asking anyone.
bool IsLoopbackName(const QString& name) {
  // The comparison is exact, so the caller must pass the name in lower case and without trailing
  // dots.
  static const QStringList kNames = {
      QStringLiteral("localhost"),     QStringLiteral("localhost.localdomain"),
      QStringLiteral("localhost6"),    QStringLiteral("localhost6.localdomain6"),
      QStringLiteral("ip6-localhost"), QStringLiteral("ip6-loopback")};
  return kNames.contains(name) || name.endsWith(QLatin1String(".localhost"));
}

bool IsWebScheme(const QString& scheme) {
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
         scheme == QLatin1String("ws") || scheme == QLatin1String("wss");
}

// Pages of the engine itself, not web content.
bool IsEngineOwnScheme(const QString& scheme) {
  // AllowWebRequest lets a page with one of these schemes request anything, so an entry added here
  // lifts the rule for its pages.
  return scheme == QLatin1String("devtools") || scheme == QLatin1String("chrome") ||
         scheme == QLatin1String("qrc");
}

// A host as the engine compares it: lower case, and the full-width forms it
// maps to ASCII.
QString CanonicalHost(const QString& hostIn) {
  QString host = hostIn;
  // ParseIpv6 does not accept brackets, so they come off first.
  if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
    host = host.mid(1, host.size() - 2);
  // The engine maps full-width digits and ideographic dots before it reads a host.
  bool ascii = true;
  for (const QChar c : host) ascii = ascii && c.unicode() < 0x80;
  if (!ascii) {
    // This normalization turns full-width digits, letters and dots into ASCII but leaves the
    // ideographic full stop U+3002 as it is, so that one is replaced by hand.
    host = host.normalized(QString::NormalizationForm_KC);
    host.replace(QChar(0x3002), QLatin1Char('.')).replace(QChar(0xFF61), QLatin1Char('.'));
  }
  return host.toLower();
}

// Stricter than ParseIpv4, which also takes short, hex and octal forms: "127.1" is an address
// there but not here.
bool IsPlainAddress(const QString& text) {
  if (text.contains(QLatin1Char(':'))) return ParseIpv6(text).has_value();
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts.size() != 4) return false;
  for (const QString& p : parts) {
    bool ok = false;
    // The order matters: toUInt sets `ok` before the last test reads it.
    if (p.isEmpty() || p.size() > 3 || p.toUInt(&ok, 10) > 255 || !ok) return false;
    for (const QChar c : p)
      if (c < u'0' || c > u'9') return false;
  }
  return true;
}

// Expects a canonical host. A colon can only mean IPv6, and numeric forms are tried before names,
// so the table cannot redefine an address. Trailing dots are dropped, which makes "localhost."
// match; a name that is not found counts as Public.
AddressSpace LiteralOrNameSpace(const QString& host, const LocalNames& names) {
  if (host.contains(QLatin1Char(':'))) {
    const std::optional<Ipv6> v6 = ParseIpv6(host);
    return v6 ? SpaceOfIpv6(*v6) : AddressSpace::Public;
  }
  if (const std::optional<Ipv4> v4 = ParseIpv4(host)) return SpaceOfIpv4(*v4);
  QString name = host;
  while (name.endsWith(QLatin1Char('.'))) name.chop(1);
  if (IsLoopbackName(name)) return AddressSpace::Loopback;
  return names.value(name, AddressSpace::Public);
}

}  // namespace

LocalNames LocalNamesFrom(const QString& hostsFile, const QString& machineName) {
  LocalNames names;
  const auto add = [&names](QString name, AddressSpace space) {
    name = CanonicalHost(name);
    while (name.endsWith(QLatin1Char('.'))) name.chop(1);
    // Public is what a lookup gives for a missing name, so storing it would add nothing.
    if (name.isEmpty() || space == AddressSpace::Public) return;
    const auto it = names.constFind(name);
    // A name listed more than once keeps the lowest space, whatever the order of the lines.
    if (it == names.cend() || static_cast<int>(space) < static_cast<int>(*it)) names.insert(name, space);
  };
  for (QString line : hostsFile.split(QLatin1Char('\n'))) {
    if (const qsizetype hash = line.indexOf(QLatin1Char('#')); hash >= 0) line.truncate(hash);
    QStringList fields = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The system reads only plain addresses there (four decimal parts, or IPv6).
    if (fields.size() < 2 || !IsPlainAddress(fields.first())) continue;
    const AddressSpace space = LiteralOrNameSpace(fields.takeFirst(), {});
    for (const QString& name : fields) add(name, space);
  }
  add(machineName, AddressSpace::Loopback);
  return names;
}

AddressSpace HostAddressSpace(const QString& host, const LocalNames& names) {
  return LiteralOrNameSpace(CanonicalHost(host), names);
}

bool AllowWebRequest(const WebRequest& r, const LocalNames& names) {
  // A main-frame navigation that the browser side began, with no page behind it, passes whatever
  // its target or scheme.
  if (r.type == RequestType::MainFrame && r.navigation == NavigationOrigin::Browser && r.initiator.isEmpty())
    return true;
  // An opaque origin (a sandboxed or data: frame) acts for the page it sits in.
  const QUrl& context = r.initiator.isEmpty() ? r.firstParty : r.initiator;
  const QString contextScheme = context.scheme().toLower();
  if (IsEngineOwnScheme(contextScheme)) return true;
  // A context without a web scheme or a host has no address to judge, so it ranks as Public and
  // gets no access on account of being local.
  const AddressSpace from = IsWebScheme(contextScheme) && !context.host().isEmpty()
                                ? HostAddressSpace(context.host(), names)
                                : AddressSpace::Public;

  const QString scheme = r.target.scheme().toLower();
  // Web targets are judged by address. Of the other schemes only data, blob and about pass, so a
  // web page's request for a file: address is refused.
  if (IsWebScheme(scheme)) {
    if (!r.target.isValid() || r.target.host().isEmpty()) return false;
    // With Loopback lowest and Public highest, a page on a Private host reaches Private and Public
    // hosts but not Loopback, and a page on this machine reaches all three.
    return static_cast<int>(HostAddressSpace(r.target.host(), names)) >= static_cast<int>(from);
  }
  // Content made by the page itself.
  return scheme == QLatin1String("data") || scheme == QLatin1String("blob") ||
         scheme == QLatin1String("about");
}

bool EngineLoadsScheme(const QString& schemeIn) {
  // Says only that the engine handles the scheme, not that a page may request it: "file" is listed
  // here, yet AllowWebRequest refuses it to web pages.
  static const QStringList kSchemes = {
      QStringLiteral("http"),       QStringLiteral("https"),       QStringLiteral("ws"),
      QStringLiteral("wss"),        QStringLiteral("about"),       QStringLiteral("data"),
      QStringLiteral("blob"),       QStringLiteral("javascript"),  QStringLiteral("file"),
      QStringLiteral("qrc"),        QStringLiteral("chrome"),      QStringLiteral("devtools"),
      QStringLiteral("filesystem"), QStringLiteral("view-source"), QStringLiteral("chrome-error"),
  };
  return kSchemes.contains(schemeIn.toLower());
}
