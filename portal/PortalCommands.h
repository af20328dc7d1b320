#pragma once

#include <QRect>
#include <QString>
#include <array>

#include "edition/Edition.h"

enum class PortalAction { None, Close, Minimize, OpenPage, DeleteCookies, Home };

// One row per command of the portal: its picture button and what it does.
struct PortalButtonSpec {
  int id;
  QRect rect;  // client coordinates
  int normalBitmap;
  int pressedBitmap;
  PortalAction action;
  QString EditionProfile::*page;  // the edition's page it opens (Home: the mini page); null for none
};
// In creation order.
extern const std::array<PortalButtonSpec, 8> kPortalButtons;

// The portal's skin: its picture and, from its key colour, its window's shape.
inline constexpr int kPortalSkinBitmap = 175;
inline constexpr int kPortalFirstCommand = 10005;
inline constexpr int kPortalLastCommand = 10013;

struct PortalCommand {
  PortalAction action = PortalAction::None;
  QString address;  // the page to open, or the scheme-less mini page for Home
};

// The row's action and page for the edition; None for an id without a row.
PortalCommand DecidePortalCommand(int id, int nEdition);
