#pragma once

#include <QRect>
#include <QString>
#include <array>

// The portal's eight picture buttons, in creation order.
struct PortalButtonSpec {
  int id;
  QRect rect;  // client coordinates
  int normalBitmap;
  int pressedBitmap;
};
extern const std::array<PortalButtonSpec, 8> kPortalButtons;

// The portal's skin: its picture and, from its key colour, its window's shape.
inline constexpr int kPortalSkinBitmap = 175;
inline constexpr int kPortalFirstCommand = 10005;
inline constexpr int kPortalLastCommand = 10013;

enum class PortalAction { None, Close, Minimize, OpenPage, DeleteCookies, Home };

struct PortalCommand {
  PortalAction action = PortalAction::None;
  QString address;  // the page to open, or the scheme-less mini page for Home
};

PortalCommand DecidePortalCommand(int id, int nEdition);
