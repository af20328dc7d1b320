#pragma once

#include <QRect>
#include <QString>
#include <array>

// The game window's title-bar buttons, in creation order; rectangles follow
// the client width W.
struct TitleButtonSpec {
  int id;
  int leftFromRight;  // left = W - leftFromRight
  int top;
  int rightFromRight;  // right (exclusive) = W - rightFromRight
  int bottom;          // exclusive
  int normalBitmap;
  int pressedBitmap;
};
extern const std::array<TitleButtonSpec, 7> kTitleButtons;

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
