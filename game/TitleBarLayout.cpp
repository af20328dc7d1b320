#include "game/TitleBarLayout.h"

#include "edition/Edition.h"

const std::array<TitleButtonSpec, 7> kTitleButtons{{
    {20001, 31, 1, 3, 28, 146, 145},     // close
    {20003, 63, 1, 33, 28, 153, 152},    // minimise
    {20005, 166, 6, 128, 24, 162, 163},  // refresh
    {20006, 206, 6, 168, 24, 147, 148},  // cookie cleaning
    {20007, 246, 6, 208, 24, 160, 161},  // customer service
    {20008, 286, 6, 248, 24, 156, 157},  // fan page
    {20009, 326, 6, 288, 24, 158, 159},  // top-up
}};

QRect TitleButtonRect(const TitleButtonSpec& button, int clientWidth) {
  return QRect(QPoint(clientWidth - button.leftFromRight, button.top),
               QPoint(clientWidth - button.rightFromRight - 1, button.bottom - 1));
}

QString GameTitleText(int nEdition, const QString& url) {
  QString cut;
  if (nEdition != 0) {
    cut = url.mid(37);
  } else if (url.size() > 43) {
    const qsizetype end = url.size() >= 52 ? url.size() - 9 : url.size();
    if (end > 43) cut = url.mid(43, end - 43);
  }
  return ProfileFor(nEdition).GameTitle + cut + QStringLiteral("服");
}

QString TitleLabelText(const QString& title) {
  if (title.size() <= kTitleLabelMaxChars) return title;
  QString shown = title.left(kTitleLabelMaxChars - 1);
  if (shown.back().isHighSurrogate()) shown.chop(1);
  return shown + QChar(0x2026);
}

QString GameBrowserAddress(int nEdition, const QString& url) {
  return url + ProfileFor(nEdition).GameQuerySuffix;
}

QRect GameBrowserRect(int clientWidth, int clientHeight) {
  return QRect(0, kTitleStripHeight, clientWidth, qMax(0, clientHeight - kTitleStripHeight));
}
