/*
 * Checks the rules that decide what web content may load. Every host is first sorted into an
 * address space: this machine, a private network or the public web. AllowWebRequest then weighs
 * the space of the requesting page against that of the target, together with the scheme and
 * whether the launcher or a page started the load. The last test turns the text of a hosts file
 * into a set of local names, which both functions accept as an extra argument so that a name
 * counts by the address it leads to. The cases sit in tables, and a failing row prints its host or
 * name.
 */
#include <gtest/gtest.h>

#include "engine/RequestRules.h"
#include "qt_print.h"

namespace {

// Shared by the address table and the hosts file test; the host doubles as the label in failure
// messages.
struct HostCase {
  const char* host;
  AddressSpace space;
};

const HostCase kHosts[] = {
    // IPv4 in the forms the engine's URL parser accepts.
    {"127.0.0.1", AddressSpace::Loopback},
    {"127.1", AddressSpace::Loopback},
    {"127.0.1", AddressSpace::Loopback},
    {"127.255.255.254", AddressSpace::Loopback},
    {"2130706433", AddressSpace::Loopback},
    {"0x7f000001", AddressSpace::Loopback},
    {"0X7F.0.0.1", AddressSpace::Loopback},
    {"0x7f.1", AddressSpace::Loopback},
    {"0177.0.0.1", AddressSpace::Loopback},
    {"017700000001", AddressSpace::Loopback},
    {"127.0.0.1.", AddressSpace::Loopback},
    {"0.0.0.0", AddressSpace::Loopback},
    {"0", AddressSpace::Loopback},
    {"0x", AddressSpace::Loopback},
    {"１２７.０.０.１", AddressSpace::Loopback},
    {"127。0。0。1", AddressSpace::Loopback},
    {"10.1.2.3", AddressSpace::Private},
    {"012.1.2.3", AddressSpace::Private},
    {"167772161", AddressSpace::Private},
    {"172.16.0.1", AddressSpace::Private},
    {"172.31.255.255", AddressSpace::Private},
    {"192.168.1.1", AddressSpace::Private},
    {"0xc0a80101", AddressSpace::Private},
    {"169.254.169.254", AddressSpace::Private},
    {"100.64.0.1", AddressSpace::Private},
    {"172.15.255.255", AddressSpace::Public},
    {"172.32.0.0", AddressSpace::Public},
    {"11.0.0.1", AddressSpace::Public},
    {"8.8.8.8", AddressSpace::Public},
    {"128.0.0.1", AddressSpace::Public},
    // Not IPv4: too many parts or a part that is no number.
    {"127.0.0.1.1", AddressSpace::Public},
    {"127.0.0.0x1g", AddressSpace::Public},
    {"08.0.0.1", AddressSpace::Public},
    // IPv6.
    {"::1", AddressSpace::Loopback},
    {"[::1]", AddressSpace::Loopback},
    {"0:0:0:0:0:0:0:1", AddressSpace::Loopback},
    {"::", AddressSpace::Loopback},
    {"::ffff:127.0.0.1", AddressSpace::Loopback},
    {"::ffff:7f00:1", AddressSpace::Loopback},
    {"[::ffff:7f00:1]", AddressSpace::Loopback},
    {"::127.0.0.1", AddressSpace::Loopback},
    {"::ffff:0:7f00:1", AddressSpace::Loopback},
    {"64:ff9b::7f00:1", AddressSpace::Loopback},
    {"::ffff:192.168.0.1", AddressSpace::Private},
    {"::ffff:c0a8:1", AddressSpace::Private},
    {"fe80::1", AddressSpace::Private},
    {"fe80::1%25eth0", AddressSpace::Private},
    {"FEBF::1", AddressSpace::Private},
    {"fc00::1", AddressSpace::Private},
    {"fd12:3456::1", AddressSpace::Private},
    {"fec0::1", AddressSpace::Private},
    {"2001:db8::1", AddressSpace::Public},
    {"::ffff:8.8.8.8", AddressSpace::Public},
    {"ff02::1", AddressSpace::Public},
    {"1::2::3", AddressSpace::Public},
    // Names.
    {"localhost", AddressSpace::Loopback},
    {"LOCALHOST", AddressSpace::Loopback},
    {"localhost.", AddressSpace::Loopback},
    {"a.b.localhost", AddressSpace::Loopback},
    {"ip6-localhost", AddressSpace::Loopback},
    {"localhost.localdomain", AddressSpace::Loopback},
    {"notlocalhost", AddressSpace::Public},
    {"localhost.test", AddressSpace::Public},
    {"www.orvlgame.test", AddressSpace::Public},
    {"example.com", AddressSpace::Public},
    {"", AddressSpace::Public},
};

TEST(RequestRules, HostAddressSpaceReadsEveryFormOfAnAddress) {
  for (const HostCase& c : kHosts) {
    // Read as UTF-8 because some rows hold full-width digits and ideographic full stops. The casts
    // to int let a mismatch print as two numbers.
    EXPECT_EQ(static_cast<int>(HostAddressSpace(QString::fromUtf8(c.host))), static_cast<int>(c.space))
        << c.host;
  }
}

// The origin alone, without a page path. These three are built at start-up in the order they are
// written, so they must stay above the table that copies them.
const QUrl kPublisher(QStringLiteral("http://www.orvlgame.test/"));
const QUrl kPublisherPage(QStringLiteral("http://www.orvlgame.test/mini/index/91"));
// Stands for a page that is itself served from this machine, and so starts from the loopback
// space.
const QUrl kLocalSite(QStringLiteral("http://127.0.0.1:18081/"));

// One request and the verdict expected for it.
struct RequestCase {
  const char* name;
  // Empty when the origin is opaque, as in a sandboxed frame, and for the launcher's own loads.
  QUrl initiator;
  // The page in the top frame. When the initiator is empty this is what the request is judged by,
  // so a frame cannot shed its page's limits by hiding its origin.
  QUrl firstParty;
  // Kept as raw text and parsed in the loop, so the rows also cover what QUrl makes of odd input.
  const char* target;
  RequestType type;
  // Browser marks a load the launcher starts itself. Such rows have neither initiator nor first
  // party and may open even a file.
  NavigationOrigin navigation;
  bool allowed;
};

const RequestCase kRequests[] = {
    // The publisher's own hosts and other web sites: as any browser.
    {"same_host", kPublisher, kPublisherPage, "http://www.orvlgame.test/site.css", RequestType::Subresource,
     NavigationOrigin::Page, true},
    {"other_name", kPublisher, kPublisherPage, "https://cdn.example.com/a.js", RequestType::Subresource,
     NavigationOrigin::Page, true},
    {"frame_of_other_name", kPublisher, kPublisherPage, "http://other.test/x", RequestType::SubFrame,
     NavigationOrigin::Page, true},
    {"link_to_other_name", kPublisher, kPublisherPage, "http://gs.orvlgame.test/x", RequestType::MainFrame,
     NavigationOrigin::Page, true},
    {"socket_to_name", kPublisher, kPublisherPage, "wss://push.example.com/s", RequestType::Subresource,
     NavigationOrigin::Page, true},
    {"data_and_blob", kPublisher, kPublisherPage, "data:text/html,x", RequestType::SubFrame,
     NavigationOrigin::Page, true},
    {"blob", kPublisher, kPublisherPage, "blob:http://www.orvlgame.test/1234", RequestType::Subresource,
     NavigationOrigin::Page, true},
    {"about_blank_frame", kPublisher, kPublisherPage, "about:blank", RequestType::SubFrame,
     NavigationOrigin::Page, true},
    // Local files and the launcher's resources.
    {"file_frame", kPublisher, kPublisherPage, "file:///etc/passwd", RequestType::SubFrame,
     NavigationOrigin::Page, false},
    {"file_fetch", kPublisher, kPublisherPage, "file:///home/u/.config/VexaClient/accounts",
     RequestType::Subresource, NavigationOrigin::Page, false},
    {"file_navigation", kPublisher, kPublisherPage, "file:///", RequestType::MainFrame,
     NavigationOrigin::Page, false},
    {"file_upper_case", kPublisher, kPublisherPage, "FILE:///etc/passwd", RequestType::Subresource,
     NavigationOrigin::Page, false},
    {"qrc", kPublisher, kPublisherPage, "qrc:/bitmaps/175.bmp", RequestType::Subresource,
     NavigationOrigin::Page, false},
    {"chrome", kPublisher, kPublisherPage, "chrome://version/", RequestType::SubFrame, NavigationOrigin::Page,
     false},
    {"view_source", kPublisher, kPublisherPage, "view-source:file:///etc/passwd", RequestType::SubFrame,
     NavigationOrigin::Page, false},
    {"file_from_local_site", kLocalSite, kLocalSite, "file:///etc/passwd", RequestType::SubFrame,
     NavigationOrigin::Page, false},
    // Local services from a publisher page.
    {"endpoint_fetch", kPublisher, kPublisherPage, "http://127.0.0.1:8088/json/version",
     RequestType::Subresource, NavigationOrigin::Page, false},
    {"endpoint_socket", QUrl(QStringLiteral("http://www.orvlgame.test/mini/index/91")), kPublisherPage,
     "ws://127.0.0.1:8088/devtools/browser/x", RequestType::Subresource, NavigationOrigin::Page, false},
    {"endpoint_frame", kPublisher, kPublisherPage, "http://127.0.0.1:8088/json", RequestType::SubFrame,
     NavigationOrigin::Page, false},
    {"endpoint_navigation", kPublisher, kPublisherPage, "http://127.0.0.1:8088/json", RequestType::MainFrame,
     NavigationOrigin::Page, false},
    {"localhost_name", kPublisher, kPublisherPage, "http://localhost:8088/json", RequestType::Subresource,
     NavigationOrigin::Page, false},
    {"ipv6_loopback", kPublisher, kPublisherPage, "http://[::1]:8088/json", RequestType::Subresource,
     NavigationOrigin::Page, false},
    {"mapped_loopback", kPublisher, kPublisherPage, "http://[::ffff:127.0.0.1]:8088/json",
     RequestType::Subresource, NavigationOrigin::Page, false},
    {"router", kPublisher, kPublisherPage, "http://192.168.1.1/", RequestType::Subresource,
     NavigationOrigin::Page, false},
    {"metadata_service", kPublisher, kPublisherPage, "http://169.254.169.254/latest/",
     RequestType::Subresource, NavigationOrigin::Page, false},
    {"link_local_v6", kPublisher, kPublisherPage, "http://[fe80::1]/", RequestType::Subresource,
     NavigationOrigin::Page, false},
    {"unique_local_v6", kPublisher, kPublisherPage, "http://[fd00::1]/", RequestType::Subresource,
     NavigationOrigin::Page, false},
    // An opaque origin (sandboxed or data: frame) speaks for its page.
    {"opaque_frame_in_publisher_page", QUrl(), kPublisherPage, "http://127.0.0.1:8088/json",
     RequestType::Subresource, NavigationOrigin::Page, false},
    {"opaque_frame_moves_top", QUrl(), kPublisherPage, "http://127.0.0.1:8088/json", RequestType::MainFrame,
     NavigationOrigin::Page, false},
    {"opaque_frame_file", QUrl(), kPublisherPage, "file:///etc/passwd", RequestType::SubFrame,
     NavigationOrigin::Page, false},
    // A page served from a local address may reach its own and wider spaces.
    {"local_site_itself", kLocalSite, kLocalSite, "http://127.0.0.1:18081/stats", RequestType::Subresource,
     NavigationOrigin::Page, true},
    {"local_site_to_name", kLocalSite, kLocalSite, "http://www.orvlgame.test/", RequestType::Subresource,
     NavigationOrigin::Page, true},
    {"private_to_private", QUrl(QStringLiteral("http://10.0.0.5/")), QUrl(), "http://192.168.0.9/",
     RequestType::Subresource, NavigationOrigin::Page, true},
    {"private_to_loopback", QUrl(QStringLiteral("http://10.0.0.5/")), QUrl(), "http://127.0.0.1:8088/",
     RequestType::Subresource, NavigationOrigin::Page, false},
    // The launcher's own loads, and the engine's own pages.
    {"launcher_load", QUrl(), QUrl(), "http://127.0.0.1:18081/mini/index/91", RequestType::MainFrame,
     NavigationOrigin::Browser, true},
    {"launcher_load_of_a_file", QUrl(), QUrl(), "file:///tmp/x.html", RequestType::MainFrame,
     NavigationOrigin::Browser, true},
    {"browser_subresource_without_page", QUrl(), QUrl(), "http://127.0.0.1:8088/", RequestType::Subresource,
     NavigationOrigin::Page, false},
    {"devtools_front_end", QUrl(QStringLiteral("devtools://devtools/")), QUrl(), "http://127.0.0.1:8088/json",
     RequestType::Subresource, NavigationOrigin::Page, true},
    // What cannot be read is refused.
    {"web_without_host", kPublisher, kPublisherPage, "http:///x", RequestType::Subresource,
     NavigationOrigin::Page, false},
    {"unknown_scheme", kPublisher, kPublisherPage, "smb://host/share", RequestType::SubFrame,
     NavigationOrigin::Page, false},
};

TEST(RequestRules, WebContentStaysInTheWeb) {
  for (const RequestCase& c : kRequests) {
    WebRequest r;
    r.initiator = c.initiator;
    r.firstParty = c.firstParty;
    r.target = QUrl(QString::fromUtf8(c.target));
    r.type = c.type;
    r.navigation = c.navigation;
    EXPECT_EQ(AllowWebRequest(r), c.allowed) << c.name << ": " << c.target;
  }
}

// Whether the engine handles a scheme itself is a separate question from whether a page may use
// it: file is accepted here, though AllowWebRequest refuses it to pages.
TEST(RequestRules, OnlyTheEngineOwnSchemesStayInside) {
  // The row in capitals shows that case does not matter.
  for (const char* s : {"http", "https", "HTTPS", "about", "data", "blob", "javascript", "file", "ws", "wss"})
    EXPECT_TRUE(EngineLoadsScheme(QString::fromLatin1(s))) << s;
  for (const char* s : {"smb", "ssh", "mailto", "tel", "vexaevil", "ftp", "steam", "x-scheme-handler", ""})
    EXPECT_FALSE(EngineLoadsScheme(QString::fromLatin1(s))) << s;
}

TEST(RequestRules, NamesTheMachineAnswersItselfLeadWhereTheyPoint) {
  // Addresses and names are split by tabs or runs of spaces, one address may have several names,
  // and the rest of a line after # is dropped. The last line has an address without a name and
  // must add nothing.
  const QString hosts = QStringLiteral(
      "127.0.0.1\tlocalhost\n"
      "127.0.1.1   gamebox.lan gamebox  # Debian's own name line\n"
      "::1 ip6-localhost ip6-loopback\n"
      "192.168.1.20 NAS.home. printer\n"
      "0.0.0.0 ads.example.net\n"
      "203.0.113.7 mirror.example.org both.example\n"
      "10.0.0.3 both.example\n"
      "# 127.0.0.1 commented.example\n"
      "127.1 short-form.example\n"
      "fd00::5 v6box\n"
      "garbage line.example\n"
      "127.0.0.2\n");
  // The second argument is the machine's own name, which appears nowhere in the text. It is given
  // with capitals and looked up below without them.
  const LocalNames names = LocalNamesFrom(hosts, QStringLiteral("Player-PC"));
  const HostCase cases[] = {
      {"gamebox", AddressSpace::Loopback},
      {"GameBox.lan.", AddressSpace::Loopback},
      {"player-pc", AddressSpace::Loopback},  // the machine's own name, listed or not
      {"nas.home", AddressSpace::Private},
      {"printer", AddressSpace::Private},
      {"ads.example.net", AddressSpace::Loopback},  // 0.0.0.0 reaches this machine
      {"both.example", AddressSpace::Private},      // the most private of its addresses
      {"mirror.example.org", AddressSpace::Public},
      {"commented.example", AddressSpace::Public},
      {"short-form.example", AddressSpace::Public},  // not an address the system reads there
      {"v6box", AddressSpace::Private},
      {"line.example", AddressSpace::Public},
      {"www.orvlgame.test", AddressSpace::Public},
  };
  for (const HostCase& c : cases)
    EXPECT_EQ(static_cast<int>(HostAddressSpace(QString::fromUtf8(c.host), names)), static_cast<int>(c.space))
        << c.host;
  // An empty machine name must not leave an entry for the empty host.
  EXPECT_TRUE(LocalNamesFrom(QString(), QString()).isEmpty());

  WebRequest fromPublisher;
  fromPublisher.initiator = kPublisher;
  fromPublisher.firstParty = kPublisherPage;
  WebRequest fromLocal = fromPublisher;
  // This page's own host is local only through the list. If the names were applied to targets but
  // not to the initiator, it would count as public and the requests below would be refused.
  fromLocal.initiator = fromLocal.firstParty = QUrl(QStringLiteral("http://gamebox:18081/"));
  // Two targets on this machine and one on the private network. With the names known, the
  // publisher's page reaches none of them and the page on gamebox reaches all three.
  for (const char* target :
       {"http://gamebox:8088/json", "ws://player-pc:8088/devtools/browser/x", "http://nas.home/admin"}) {
    fromPublisher.target = fromLocal.target = QUrl(QString::fromUtf8(target));
    EXPECT_FALSE(AllowWebRequest(fromPublisher, names)) << target;
    EXPECT_TRUE(AllowWebRequest(fromLocal, names)) << target;
  }
  // Being listed is not enough to be refused: this name leads to a public address, so the
  // publisher's page may still load from it.
  fromPublisher.target = QUrl(QStringLiteral("http://mirror.example.org/a.js"));
  EXPECT_TRUE(AllowWebRequest(fromPublisher, names));
}

}  // namespace
