#pragma once

#include <QString>

#include "engine/BrowserClient.h"

inline const QString kPlayFoundTrace = QStringLiteral("---------------------找到了play字符串\n");
inline const QString kPlayNotFoundTrace = QStringLiteral("---------------------没有找到了play字符串\n");
inline const QString kPopupFoldedTrace =
    QStringLiteral("CCorvanClientDlg---------------------------------OnBeforePopup4-\n");
inline const QString kPopupTrace =
    QStringLiteral("CCorvanClientDlg---------------------------------OnBeforePopup-\n");
inline const QString kOutsideMarker = QStringLiteral("orvltarget=_blank");

enum class PortalNavigation { Load, OpenGameWindow, OpenOutside };

// The portal's rule: the edition's play marker makes a game link (tested
// first), the outside marker sends the address to the user's browser.
PortalNavigation DecidePortalNavigation(int nEdition, const QString& url);

struct GameNavigation {
  bool hasPlay = false;    // which of the two play traces is written
  bool goOutside = false;  // leaves for the user's browser, cancelled here
};

// The game window's rule: the game-server host, or the web host without
// "play", leaves; everything else stays.
GameNavigation DecideGameNavigation(int nEdition, const QString& url);

// New tabs, windows and pop-ups load into the same browser instead.
bool PopupFoldsIntoBrowser(WindowDisposition disposition);
