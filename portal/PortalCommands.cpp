#include "portal/PortalCommands.h"

#include "edition/Edition.h"

namespace {
QRect Ltrb(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }
}  // namespace

const std::array<PortalButtonSpec, 8> kPortalButtons{{
    {10005, Ltrb(1058, 71, 1102, 100), 129, 130},   // close
    {10006, Ltrb(1000, 71, 1044, 100), 133, 134},   // minimise
    {10007, Ltrb(981, 115, 1110, 156), 139, 140},   // customer service
    {10009, Ltrb(851, 115, 979, 156), 131, 132},    // fan page
    {10011, Ltrb(175, 115, 306, 156), 135, 136},    // official site
    {10008, Ltrb(307, 115, 437, 156), 137, 138},    // top-up
    {10012, Ltrb(925, 602, 1001, 623), 169, 170},   // clear cookies
    {10013, Ltrb(1006, 602, 1082, 623), 167, 168},  // home
}};

PortalCommand DecidePortalCommand(int id, int nEdition) {
  const EditionProfile& p = ProfileFor(nEdition);
  switch (id) {
    case 10005:
      return {PortalAction::Close, {}};
    case 10006:
      return {PortalAction::Minimize, {}};
    case 10007:
      return {PortalAction::OpenPage, p.PortalServicePage};
    case 10008:
      return {PortalAction::OpenPage, p.PortalPaymentPage};
    case 10009:
      return {PortalAction::OpenPage, p.FanPage};
    case 10011:
      return {PortalAction::OpenPage, p.OfficialPage};
    case 10012:
      return {PortalAction::DeleteCookies, {}};
    case 10013:
      return {PortalAction::Home, p.MiniPage};
    default:  // 10010 and anything outside the range
      return {};
  }
}
