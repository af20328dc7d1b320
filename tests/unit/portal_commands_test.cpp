#include <gtest/gtest.h>

#include <set>

#include "edition/Edition.h"
#include "portal/PortalCommands.h"
#include "qt_print.h"

namespace {

TEST(PortalButtons, TableInCreationOrder) {
  struct Expected {
    int id, left, top, right, bottom, normal, pressed;  // right and bottom exclusive
  };
  const std::vector<Expected> expected = {
      {10005, 1058, 71, 1102, 100, 129, 130}, {10006, 1000, 71, 1044, 100, 133, 134},
      {10007, 981, 115, 1110, 156, 139, 140}, {10009, 851, 115, 979, 156, 131, 132},
      {10011, 175, 115, 306, 156, 135, 136},  {10008, 307, 115, 437, 156, 137, 138},
      {10012, 925, 602, 1001, 623, 169, 170}, {10013, 1006, 602, 1082, 623, 167, 168},
  };
  ASSERT_EQ(kPortalButtons.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const PortalButtonSpec& b = kPortalButtons[i];
    const Expected& e = expected[i];
    SCOPED_TRACE(e.id);
    EXPECT_EQ(b.id, e.id);
    EXPECT_EQ(b.rect.left(), e.left);
    EXPECT_EQ(b.rect.top(), e.top);
    EXPECT_EQ(b.rect.width(), e.right - e.left);
    EXPECT_EQ(b.rect.height(), e.bottom - e.top);
    EXPECT_EQ(b.normalBitmap, e.normal);
    EXPECT_EQ(b.pressedBitmap, e.pressed);
    EXPECT_TRUE(QRect(0, 0, 1200, 700).contains(b.rect)) << "inside the portal";
    EXPECT_GE(b.id, kPortalFirstCommand);
    EXPECT_LE(b.id, kPortalLastCommand);
    EXPECT_NE(b.id, 10010);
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
  EXPECT_EQ(DecidePortalCommand(10009, 7).address, BuildHosts().orvlFanPage);
}

}  // namespace
