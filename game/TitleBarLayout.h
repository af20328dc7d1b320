#pragma once

#include <QRect>
#include <QString>
#include <array>

#include "edition/Edition.h"

enum class GameAction { None, Close, Restore, Minimize, Reload, CleanCookies, OpenPage };

// One row per command of the game window: its title-bar button (rectangle
// following the client width W, pictures) and what it does.
struct TitleButtonSpec {
  int id;
  int leftFromRight;  // left = W - leftFromRight
  int top;
  int rightFromRight;  // right (exclusive) = W - rightFromRight
  int bottom;          // exclusive
  int normalBitmap;
  int pressedBitmap;
  GameAction action;
  QString EditionProfile::*page;  // the edition's page it opens; null for none
  bool traced;                    // writes the window's command trace first
};
// The buttons, in creation order.
extern const std::array<TitleButtonSpec, 7> kTitleButtons;
// Commands the window takes without a button of their own (no rectangle, no pictures).
extern const std::array<TitleButtonSpec, 2> kButtonlessGameCommands;

inline constexpr int kGameCloseCommand = 20001;

inline constexpr int kTitleLabelId = 20010;
inline constexpr int kTitleStripHeight = 30;
inline const QRect kTitleLabelRect = QRect(QPoint(31, 5), QPoint(1499, 24));

QRect TitleButtonRect(const TitleButtonSpec& button, int clientWidth);

// GameTitle + the cut of the game address + "服".
QString GameTitleText(int nEdition, const QString& url);

// What the label shows of a title: far more than the strip can hold, and
// the label's layout alone would take seconds for a hostile address.
inline constexpr qsizetype kTitleLabelMaxChars = 256;
QString TitleLabelText(const QString& title);

// The game address with the edition's suffix, always appended.
QString GameBrowserAddress(int nEdition, const QString& url);

// The browser fills the client area below the title strip.
QRect GameBrowserRect(int clientWidth, int clientHeight);
