#pragma once

#include <QList>
#include <QString>

#include "engine/BrowserClient.h"

inline const QString kPlayFoundTrace = QStringLiteral("---------------------找到了play字符串\n");
inline const QString kPlayNotFoundTrace = QStringLiteral("---------------------没有找到了play字符串\n");
inline const QString kPopupFoldedTrace =
    QStringLiteral("CCorvanClientDlg---------------------------------OnBeforePopup4-\n");
inline const QString kPopupTrace =
    QStringLiteral("CCorvanClientDlg---------------------------------OnBeforePopup-\n");
inline const QString kPopupRefusedTrace =
    QStringLiteral("VexaClient: too many pop-ups at once, pop-up refused\n");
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
// "play", leaves; everything else stays. The hosts are the address's own
// (parsed), never the same names elsewhere in it.
GameNavigation DecideGameNavigation(int nEdition, const QString& url);

// New tabs, windows and pop-ups load into the same browser instead.
bool PopupFoldsIntoBrowser(WindowDisposition disposition);

// Pop-ups a browser may fold into itself per second; a page opening more
// (a script in a loop) would keep the engine loading for minutes.
inline constexpr int kFoldedLoadsPerSecond = 4;
inline constexpr qint64 kFoldedLoadWindowMs = 1000;
// A browser holds its pop-ups at most until the window has passed.
static_assert(kFoldedLoadWindowMs <= kPopupHoldMaxMs);

// `recentMs` holds the times of one browser's folded loads in the last
// window (a monotonic clock, ms). 0, with `nowMs` recorded, when one more may
// load now; else the ms until one may. Times ahead of `nowMs` (the clock
// started again) are forgotten.
qint64 FoldedLoadWaitMs(QList<qint64>& recentMs, qint64 nowMs);
