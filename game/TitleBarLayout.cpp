/*
 * Holds the command tables and the arithmetic that places the game window's buttons and browser
 * and builds its title and address. No function here keeps state. The edition selects the profile
 * texts, and the client width moves the buttons.
 */
#include "game/TitleBarLayout.h"

#include "edition/Edition.h"

const std::array<TitleButtonSpec, 7> kTitleButtons{{
    {kGameCloseCommand, 31, 1, 3, 28, 146, 145, GameAction::Close, nullptr, true},
    {20003, 63, 1, 33, 28, 153, 152, GameAction::Minimize, nullptr, true},
    {20005, 166, 6, 128, 24, 162, 163, GameAction::Reload, nullptr, true},
    {20006, 206, 6, 168, 24, 147, 148, GameAction::CleanCookies, nullptr, false},
    {20007, 246, 6, 208, 24, 160, 161, GameAction::OpenPage, &EditionProfile::GameServicePage, true},
    {20008, 286, 6, 248, 24, 156, 157, GameAction::OpenPage, &EditionProfile::FanPage, true},
    {20009, 326, 6, 288, 24, 158, 159, GameAction::OpenPage, &EditionProfile::GamePaymentPage, true},
}};

const std::array<TitleButtonSpec, 2> kButtonlessGameCommands{{
    {20002, 0, 0, 0, 0, 0, 0, GameAction::Restore, nullptr, true},
    {20004, 0, 0, 0, 0, 0, 0, GameAction::None, nullptr, true},
}};

QRect TitleButtonRect(const TitleButtonSpec& button, int clientWidth) {
  // The two-point QRect includes its last pixel, hence the minus ones: at width 1920 the close
  // button covers x 1889 to 1916, 28 pixels.
  return QRect(QPoint(clientWidth - button.leftFromRight, button.top),
               QPoint(clientWidth - button.rightFromRight - 1, button.bottom - 1));
}

QString GameTitleText(int nEdition, const QString& url) {
  QString cut;
  if (nEdition != 0) {
    cut = url.mid(37);
  } else if (url.size() > 43) {
    // A 60-character address ends the cut at 51, giving characters 43 to 50; one of 50 characters
    // keeps its whole tail of 7.
    const qsizetype end = url.size() >= 52 ? url.size() - 9 : url.size();
    if (end > 43) cut = url.mid(43, end - 43);
  }
  return ProfileFor(nEdition).GameTitle + cut + QStringLiteral("服");
}

QString TitleLabelText(const QString& title) {
  if (title.size() <= kTitleLabelMaxChars) return title;
  QString shown = title.left(kTitleLabelMaxChars - 1);
  // A cut between the halves of a surrogate pair would leave a broken character before the
  // ellipsis.
  if (shown.back().isHighSurrogate()) shown.chop(1);
  return shown + QChar(0x2026);
}

QString GameBrowserAddress(int nEdition, const QString& url) {
  return url + ProfileFor(nEdition).GameQuerySuffix;
}

QRect GameBrowserRect(int clientWidth, int clientHeight) {
  return QRect(0, kTitleStripHeight, clientWidth, qMax(0, clientHeight - kTitleStripHeight));
}
