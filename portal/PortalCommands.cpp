/*
 * Turns a portal command id into an action and, where the action has one, a page address, by
 * searching one fixed table whose rows point at members of the edition's profile instead of
 * holding addresses.
 */
#include "portal/PortalCommands.h"

#include "edition/Edition.h"

namespace {
// QRect counts its bottom-right point as inside, so right and bottom drop by one: 1058 to 1102 is
// 44 pixels wide, not 45.
QRect Ltrb(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }
}  // namespace

const std::array<PortalButtonSpec, 8> kPortalButtons{{
    {10005, Ltrb(1058, 71, 1102, 100), 129, 130, PortalAction::Close, nullptr},
    {10006, Ltrb(1000, 71, 1044, 100), 133, 134, PortalAction::Minimize, nullptr},
    {10007, Ltrb(981, 115, 1110, 156), 139, 140, PortalAction::OpenPage, &EditionProfile::PortalServicePage},
    {10009, Ltrb(851, 115, 979, 156), 131, 132, PortalAction::OpenPage, &EditionProfile::FanPage},
    {10011, Ltrb(175, 115, 306, 156), 135, 136, PortalAction::OpenPage, &EditionProfile::OfficialPage},
    {10008, Ltrb(307, 115, 437, 156), 137, 138, PortalAction::OpenPage, &EditionProfile::PortalPaymentPage},
    {10012, Ltrb(925, 602, 1001, 623), 169, 170, PortalAction::DeleteCookies, nullptr},
    {10013, Ltrb(1006, 602, 1082, 623), 167, 168, PortalAction::Home, &EditionProfile::MiniPage},
}};

PortalCommand DecidePortalCommand(int id, int nEdition) {
  for (const PortalButtonSpec& b : kPortalButtons) {
    if (b.id != id) continue;
    return {b.action, b.page ? ProfileFor(nEdition).*b.page : QString()};
  }
  return {};  // 10010 and anything outside the range
}
