/*
 * Checks that a trace line made of prefix, value and line end stays within 255 UTF-16 units. Where
 * the whole is too long, the value is cut and the line end is kept, and the cut never separates a
 * surrogate pair.
 */
#include <gtest/gtest.h>

#include "platform/TraceText.h"
#include "qt_print.h"

namespace {

const QString kPrefix = QStringLiteral("BrowserProcess, user - ");  // 23 characters
const QString kEnd = QStringLiteral("\r\n");
// What is left for the value: 230 units after the prefix and the line end. With 229 letters and an
// emoji the total is 231, so the emoji is dropped whole and the line has 254 units.
constexpr qsizetype kRoom = 255 - 23 - 2;

TEST(BoundedTraceText, FitsTheBufferAndKeepsTheLineEnd) {
  struct Case {
    QString value;
    QString kept;
  };
  const QString a(kRoom, QLatin1Char('a'));
  const QString emoji = QString::fromUtf8("😀");
  const std::vector<Case> cases = {
      {QString(), QString()},
      {QStringLiteral("player"), QStringLiteral("player")},
      {a, a},                     // exactly fills the buffer
      {a + QLatin1Char('b'), a},  // one over
      {QString(1000, QLatin1Char('z')), QString(kRoom, QLatin1Char('z'))},
      // A cut never leaves half of a surrogate pair.
      {QString(kRoom - 1, QLatin1Char('a')) + emoji, QString(kRoom - 1, QLatin1Char('a'))},
      {QString(kRoom - 2, QLatin1Char('a')) + emoji + QLatin1Char('x'),
       QString(kRoom - 2, QLatin1Char('a')) + emoji},
      // A pair that fits whole at the end stays.
      {QString(kRoom - 2, QLatin1Char('a')) + emoji, QString(kRoom - 2, QLatin1Char('a')) + emoji},
  };
  for (const Case& c : cases) {
    const QString line = BoundedTraceText(kPrefix, c.value, kEnd);
    EXPECT_EQ(line, kPrefix + c.kept + kEnd) << c.value.size();
    EXPECT_LE(line.size(), 255);
  }
}

TEST(BoundedTraceText, RenderSidePrefixLeavesRoomFor246Characters) {
  // The shorter prefix has 7 characters, so 255 - 7 - 2 leaves 246.
  const QString user(246, QChar(u'用'));
  EXPECT_EQ(BoundedTraceText(QStringLiteral("user - "), user, kEnd), QStringLiteral("user - ") + user + kEnd);
  EXPECT_EQ(BoundedTraceText(QStringLiteral("user - "), user + QLatin1Char('x'), kEnd),
            QStringLiteral("user - ") + user + kEnd);
}

TEST(BoundedTraceText, NeverOverflowsEvenWithAnOverlongPrefix) {
  // The prefix alone is over the limit here, so only the total length is checked, not what is
  // kept.
  EXPECT_LE(BoundedTraceText(QString(300, QLatin1Char('p')), QStringLiteral("v"), kEnd).size(), 255);
}

}  // namespace
