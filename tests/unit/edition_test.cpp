/*
 * Checks the table of names and addresses that tells the two editions apart, and the choice
 * between them. MakeEditionProfile builds a profile from an edition and a set of hosts, so the
 * first test can pass in invented hosts and compare every entry. ProfileFor takes an integer flag
 * and gives the profile made with the hosts of the build, which the later tests compare with
 * BuildHosts. The last test covers ComposeAddress, which joins the parts of an address.
 */
#include "edition/Edition.h"

#include <gtest/gtest.h>

#include "qt_print.h"

namespace {

// Hosts unlike the build's, so a value taken from the wrong place shows.
const HostSettings kHosts{QStringLiteral("orvl.example"), QStringLiteral("molt.example"),
                          QStringLiteral("gs.example"), QStringLiteral("https://fan.example/orvl"),
                          QStringLiteral("https://fan.example/molt")};

// The expected profile is filled by position, in the order in which EditionProfile declares its
// fields. The entries are all strings, so two swapped ones still compile and show only as failed
// comparisons.
struct ProfileCase {
  Edition edition;
  EditionProfile expected;
};

// Some entries differ in small ways that are easy to lose in an edit. In the first edition the
// portal's service page uses http and the game's https, while its payment pages differ in both
// scheme and game_id. The query suffix starts with ? in one edition and with & in the other.
TEST(EditionProfile, EveryEntryOfBothEditions) {
  const std::vector<ProfileCase> cases = {
      {Edition::ORVLPLAY,
       {QStringLiteral("ORVLPLAYZhalvar"), QStringLiteral("ORVLPLAY-[Zhalvar]"),
        QStringLiteral("orvl.example/mini/index/91"), QStringLiteral("/mini/play/"), QStringLiteral("?v=2"),
        QStringLiteral("http://orvl.example/service/online"),
        QStringLiteral("https://orvl.example/service/online"),
        QStringLiteral("https://orvl.example/payment/esafe_webatm?game_id=79"),
        QStringLiteral("http://orvl.example/payment/esafe_webatm?game_id=91"),
        QStringLiteral("https://fan.example/orvl"), QStringLiteral("http://orvl.example/"),
        QStringLiteral("orvl.example"), QStringLiteral("gs.example")}},
      {Edition::MOLTPLAY,
       {QStringLiteral("ORVLPLAYZhalvar"), QStringLiteral("MOLTPLAY-[Zhalvar]"),
        QStringLiteral("molt.example/campaign/thinclient/zhalvar/"), QStringLiteral("/game/play"),
        QStringLiteral("&v=2"), QStringLiteral("https://molt.example/service/"),
        QStringLiteral("https://molt.example/service/"), QStringLiteral("https://molt.example/payment/"),
        QStringLiteral("https://molt.example/payment/"), QStringLiteral("https://fan.example/molt"),
        QStringLiteral("https://molt.example/game/detail/11127"), QStringLiteral("molt.example"),
        // The game-server host is the first publisher's in both editions.
        QStringLiteral("gs.example")}},
  };
  for (const ProfileCase& c : cases) {
    // The comparisons below do not say which row they belong to; this adds the edition's number to
    // each failure.
    SCOPED_TRACE(static_cast<int>(c.edition));
    const EditionProfile p = MakeEditionProfile(c.edition, kHosts);
    EXPECT_EQ(p.WindowText, c.expected.WindowText);
    EXPECT_EQ(p.GameTitle, c.expected.GameTitle);
    EXPECT_EQ(p.MiniPage, c.expected.MiniPage);
    EXPECT_EQ(p.PlayMarker, c.expected.PlayMarker);
    EXPECT_EQ(p.GameQuerySuffix, c.expected.GameQuerySuffix);
    EXPECT_EQ(p.PortalServicePage, c.expected.PortalServicePage);
    EXPECT_EQ(p.GameServicePage, c.expected.GameServicePage);
    EXPECT_EQ(p.PortalPaymentPage, c.expected.PortalPaymentPage);
    EXPECT_EQ(p.GamePaymentPage, c.expected.GamePaymentPage);
    EXPECT_EQ(p.FanPage, c.expected.FanPage);
    EXPECT_EQ(p.OfficialPage, c.expected.OfficialPage);
    EXPECT_EQ(p.WebHost, c.expected.WebHost);
    EXPECT_EQ(p.GameServerHost, c.expected.GameServerHost);
  }
}

TEST(EditionProfile, AnyNonZeroFlagSelectsTheFirstPublisher) {
  for (const int flag : {1, 2, -1, 91}) {
    // Comparing addresses shows that equal choices lead to one and the same object, not just to
    // equal copies.
    EXPECT_EQ(&ProfileFor(flag), &ProfileFor(1)) << flag;
  }
  EXPECT_EQ(ProfileFor(1).GameTitle, QStringLiteral("ORVLPLAY-[Zhalvar]"));
  EXPECT_EQ(ProfileFor(0).GameTitle, QStringLiteral("MOLTPLAY-[Zhalvar]"));
}

TEST(EditionProfile, ProfilesUseTheBuildHosts) {
  const HostSettings& hosts = BuildHosts();
  // A host is followed directly by a path that brings its own slash, so a slash inside the host
  // would end up in the addresses built from it.
  for (const QString* host : {&hosts.orvlWebHost, &hosts.moltWebHost, &hosts.gameServerHost}) {
    EXPECT_FALSE(host->isEmpty());
    EXPECT_FALSE(host->contains(QLatin1Char('/'))) << host->toStdString();
  }
  EXPECT_TRUE(hosts.orvlFanPage.startsWith(QLatin1String("https://")));
  EXPECT_TRUE(hosts.moltFanPage.startsWith(QLatin1String("https://")));

  // Flag 1 must take the orvl hosts and flag 0 the molt ones; a mix-up of the two shows here as
  // long as the build's hosts differ.
  EXPECT_EQ(ProfileFor(1).WebHost, hosts.orvlWebHost);
  EXPECT_EQ(ProfileFor(0).WebHost, hosts.moltWebHost);
  EXPECT_EQ(ProfileFor(0).GameServerHost, hosts.gameServerHost);
  EXPECT_EQ(ProfileFor(1).FanPage, hosts.orvlFanPage);
  EXPECT_EQ(ProfileFor(0).FanPage, hosts.moltFanPage);
}

TEST(EditionProfile, BuildEditionIsAFlagValue) {
  const int edition = BuildEdition();
  EXPECT_TRUE(edition == 0 || edition == 1) << edition;
}

// The result is the scheme, ://, the host and the path, with nothing encoded or corrected. A path
// without a leading slash therefore runs into the host, as in the last row, so the caller has to
// supply the slash.
TEST(ComposeAddress, JoinsWithoutTouchingTheParts) {
  struct Case {
    const char* scheme;
    const char* host;
    const char* path;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"https", "h.test", "/a?b=c", "https://h.test/a?b=c"},
      {"http", "h.test", "", "http://h.test"},        // no slash added
      {"http", "h.test/", "/x", "http://h.test//x"},  // none removed
      {"http", "h.test", "a b%20", "http://h.testa b%20"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        ComposeAddress(QString::fromUtf8(c.scheme), QString::fromUtf8(c.host), QString::fromUtf8(c.path)),
        QString::fromUtf8(c.expected));
  }
}

}  // namespace
