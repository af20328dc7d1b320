/*
 * Pins the geometry and texts of the game window's title strip: the buttons, the label, the title
 * made from an address and the browser area underneath. Expected sizes and texts are written out
 * as literals, so changing a layout constant has to be matched here. Some checks read the button
 * table by index, which makes the order of its rows part of what is tested.
 */
#include <gtest/gtest.h>

#include <set>

#include "edition/Edition.h"
#include "game/TitleBarLayout.h"
#include "qt_print.h"

namespace {

TEST(TitleBar, ButtonsKeepTheirDistanceFromTheRightEdge) {
  // Shared by the loops over both tables, so an id may appear once in total, either with a button
  // or without one.
  std::set<int> ids;
  for (size_t i = 0; i < kTitleButtons.size(); ++i) {
    const TitleButtonSpec& b = kTitleButtons[i];
    SCOPED_TRACE(b.id);
    EXPECT_TRUE(ids.insert(b.id).second) << "one row per command";
    EXPECT_NE(b.normalBitmap, 0);
    const QRect wide = TitleButtonRect(b, 1920);
    for (const int width : {1366, 800}) {
      const QRect r = TitleButtonRect(b, width);
      // Shifting the narrow result by the width difference, 554 at 1366, must land on the wide
      // one. As the spacing is then the same at these widths, the overlap check below needs only
      // 1920.
      EXPECT_EQ(r.translated(1920 - width, 0), wide) << "at width " << width;
      EXPECT_TRUE(QRect(0, 0, width, kTitleStripHeight).contains(r)) << "in the strip at width " << width;
    }
    for (size_t k = i + 1; k < kTitleButtons.size(); ++k)
      EXPECT_FALSE(wide.intersects(TitleButtonRect(kTitleButtons[k], 1920))) << kTitleButtons[k].id;
  }
  for (const TitleButtonSpec& c : kButtonlessGameCommands) {
    EXPECT_TRUE(ids.insert(c.id).second) << c.id;
    EXPECT_EQ(c.normalBitmap, 0) << c.id;
  }
  // Sizes as drawn: close 28 x 27, minimise 30 x 27, text buttons 38 x 18.
  EXPECT_EQ(TitleButtonRect(kTitleButtons[0], 1000).size(), QSize(28, 27));
  EXPECT_EQ(TitleButtonRect(kTitleButtons[1], 1000).size(), QSize(30, 27));
  for (size_t i = 2; i < kTitleButtons.size(); ++i)
    EXPECT_EQ(TitleButtonRect(kTitleButtons[i], 1000).size(), QSize(38, 18));
}

TEST(TitleBar, LabelIsFixed) {
  EXPECT_EQ(kTitleLabelId, 20010);
  EXPECT_EQ(kTitleLabelRect, QRect(31, 5, 1469, 20));
}

// Addresses of a given length, so the cut positions can be seen.
QString Address(int length) {
  QString s;
  // Letters repeat after 26, so position 37 holds l and position 43 holds r, and a cut that is off
  // by one shows in the text.
  for (int i = 0; i < length; ++i) s += QChar(u'a' + i % 26);
  return s;
}

TEST(TitleBar, TitleCutsTheAddressAtFixedPositions) {
  struct Case {
    int edition;
    int length;
    int from;   // first character kept
    int count;  // characters kept
  };
  // Editions 1 and 7 keep everything from position 37 on. Edition 0 starts at 43, and its rows fit
  // a count of (length - 43) mod 9: length 51 keeps 8, 52 keeps none, and 60 gives 17 mod 9 = 8.
  const std::vector<Case> cases = {
      {1, 0, 0, 0},   {1, 36, 0, 0}, {1, 37, 0, 0},  {1, 38, 37, 1}, {1, 60, 37, 23},
      {7, 40, 37, 3}, {0, 0, 0, 0},  {0, 43, 0, 0},  {0, 44, 43, 1}, {0, 50, 43, 7},
      {0, 51, 43, 8}, {0, 52, 0, 0}, {0, 53, 43, 1}, {0, 60, 43, 8},
  };
  for (const Case& c : cases) {
    const QString url = Address(c.length);
    const QString prefix =
        c.edition != 0 ? QStringLiteral("ORVLPLAY-[Zhalvar]") : QStringLiteral("MOLTPLAY-[Zhalvar]");
    EXPECT_EQ(GameTitleText(c.edition, url), prefix + url.mid(c.from, c.count) + QStringLiteral("服"))
        << "edition " << c.edition << ", length " << c.length;
  }
  // Positions count UTF-16 characters, not bytes.
  const QString wide = QString(37, QChar(u'游')) + QStringLiteral("服务器1");
  EXPECT_EQ(GameTitleText(1, wide), QStringLiteral("ORVLPLAY-[Zhalvar]服务器1服"));
}

TEST(TitleBar, LabelShowsAtMostItsCapOfAHugeTitle) {
  const QChar ellipsis(0x2026);
  const QString emoji = QStringLiteral("\U0001F3AE");  // two UTF-16 units
  struct Case {
    QString title;
    QString shown;
  };
  // The cap is 256 UTF-16 units with the ellipsis counted in, so 257 letters become 255 and the
  // ellipsis. After 254 letters a cut at 255 would split the emoji, so the whole pair goes and the
  // result is one unit shorter.
  const std::vector<Case> cases = {
      {QString(), QString()},
      {QStringLiteral("ORVLPLAY-[Zhalvar]12服"), QStringLiteral("ORVLPLAY-[Zhalvar]12服")},
      {QString(256, u'a'), QString(256, u'a')},
      {QString(257, u'a'), QString(255, u'a') + ellipsis},
      {QString(2 * 1024 * 1024, u'a'), QString(255, u'a') + ellipsis},
      // Never half of a surrogate pair before the ellipsis.
      {QString(254, u'a') + emoji + QStringLiteral("zz"), QString(254, u'a') + ellipsis},
      {QString(253, u'a') + emoji + QStringLiteral("zz"), QString(253, u'a') + emoji + ellipsis},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TitleLabelText(c.title), c.shown) << "length " << c.title.size();
  }
}

TEST(TitleBar, GameAddressAlwaysGetsTheSuffix) {
  const QString url = QStringLiteral("http://h.test/mini/play/1?server=2");
  EXPECT_EQ(GameBrowserAddress(1, url), url + QStringLiteral("?v=2"));
  EXPECT_EQ(GameBrowserAddress(0, url), url + QStringLiteral("&v=2"));
  EXPECT_EQ(GameBrowserAddress(1, QString()), QStringLiteral("?v=2"));
}

TEST(TitleBar, BrowserFillsTheClientAreaBelowTheStrip) {
  EXPECT_EQ(GameBrowserRect(1920, 1040), QRect(0, 30, 1920, 1010));
  EXPECT_EQ(GameBrowserRect(800, 30), QRect(0, 30, 800, 0));
  // Here 10 - 30 would be negative, so the height is held at 0 while the top stays at 30.
  EXPECT_EQ(GameBrowserRect(800, 10), QRect(0, 30, 800, 0));
}

}  // namespace
