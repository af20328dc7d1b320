/*
 * Checks the portal's button table and the decision made for each command id. The first test looks
 * at kPortalButtons itself for unique ids, bounds, overlaps and matching page entries. The second
 * runs DecidePortalCommand over ids inside and outside the range for both editions, with addresses
 * from ProfileFor. The last pins the literal addresses, so a wrong profile can't confirm itself.
 */
#include <gtest/gtest.h>

#include <set>

#include "edition/Edition.h"
#include "portal/PortalCommands.h"
#include "qt_print.h"

namespace {

// The table's own shape: what a copy of it in a test could not show.
TEST(PortalButtons, EachCommandHasOneButtonInsideThePortalAndNoneOverlap) {
  std::set<int> ids;
  for (size_t i = 0; i < kPortalButtons.size(); ++i) {
    const PortalButtonSpec& b = kPortalButtons[i];
    SCOPED_TRACE(b.id);
    // insert reports false in second when the id is already in the set, which exposes a duplicate
    // row.
    EXPECT_TRUE(ids.insert(b.id).second) << "one row per command";
    EXPECT_GE(b.id, kPortalFirstCommand);
    EXPECT_LE(b.id, kPortalLastCommand);
    // The rectangle covers x from 0 to 1199 and y from 0 to 699; a button may touch the edge but
    // not cross it.
    EXPECT_TRUE(QRect(0, 0, 1200, 700).contains(b.rect)) << "inside the portal";
    EXPECT_NE(b.normalBitmap, b.pressedBitmap);
    EXPECT_NE(b.action, PortalAction::None);
    // Holds in both directions: a button that opens a page must name one, and a button with
    // another action must not.
    EXPECT_EQ(b.page != nullptr, b.action == PortalAction::OpenPage || b.action == PortalAction::Home);
    // Starting at i + 1 compares each pair once and never a button with itself.
    for (size_t k = i + 1; k < kPortalButtons.size(); ++k)
      EXPECT_FALSE(b.rect.intersects(kPortalButtons[k].rect)) << kPortalButtons[k].id;
  }
}

TEST(PortalCommands, EveryIdOfBothEditions) {
  struct Case {
    int id;
    PortalAction action;
    QString orvlAddress;
    QString moltAddress;
  };
  const EditionProfile& orvl = ProfileFor(1);
  const EditionProfile& molt = ProfileFor(0);
  const std::vector<Case> cases = {
      {10005, PortalAction::Close, {}, {}},
      {10006, PortalAction::Minimize, {}, {}},
      {10007, PortalAction::OpenPage, orvl.PortalServicePage, molt.PortalServicePage},
      {10008, PortalAction::OpenPage, orvl.PortalPaymentPage, molt.PortalPaymentPage},
      {10009, PortalAction::OpenPage, orvl.FanPage, molt.FanPage},
      {10010, PortalAction::None, {}, {}},
      {10011, PortalAction::OpenPage, orvl.OfficialPage, molt.OfficialPage},
      {10012, PortalAction::DeleteCookies, {}, {}},
      {10013, PortalAction::Home, orvl.MiniPage, molt.MiniPage},
      {10004, PortalAction::None, {}, {}},
      {10014, PortalAction::None, {}, {}},
      {20005, PortalAction::None, {}, {}},
      {0, PortalAction::None, {}, {}},
      {-10007, PortalAction::None, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const PortalCommand o = DecidePortalCommand(c.id, 1);
    const PortalCommand m = DecidePortalCommand(c.id, 0);
    EXPECT_EQ(o.action, c.action);
    EXPECT_EQ(m.action, c.action);
    EXPECT_EQ(o.address, c.orvlAddress);
    EXPECT_EQ(m.address, c.moltAddress);
  }
}

TEST(PortalCommands, PagesAreTheEditionsOwn) {
  const QString& host = BuildHosts().orvlWebHost;
  // The portal's top-up is game 79 over https, not the game window's 91.
  EXPECT_EQ(DecidePortalCommand(10008, 1).address,
            QStringLiteral("https://") + host + QStringLiteral("/payment/esafe_webatm?game_id=79"));
  EXPECT_EQ(DecidePortalCommand(10007, 1).address,
            QStringLiteral("http://") + host + QStringLiteral("/service/online"));
  // Home hands over the mini page without a scheme.
  EXPECT_EQ(DecidePortalCommand(10013, 1).address, host + QStringLiteral("/mini/index/91"));
  EXPECT_EQ(DecidePortalCommand(10013, 0).address,
            BuildHosts().moltWebHost + QStringLiteral("/campaign/thinclient/zhalvar/"));
  // Edition 7 gets the first publisher's page, so numbers other than 0 are not rejected.
  EXPECT_EQ(DecidePortalCommand(10009, 7).address, BuildHosts().orvlFanPage);
}

}  // namespace
