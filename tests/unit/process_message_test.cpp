/*
 * Pins down how a ProcessMessage behaves at its edges. SetSize alone decides how many slots exist,
 * a write outside them changes nothing, and a read that finds no value of the asked type gives an
 * empty string or zero. The last test holds name matching to exact equality over the whole length.
 */
#include <gtest/gtest.h>

#include "engine/ProcessMessage.h"
#include "qt_print.h"

namespace {

TEST(ProcessMessage, ReadsGiveTheStoredValueOrEmptyOrZero) {
  ProcessMessage m(QStringLiteral("login_msg"));
  m.SetSize(4);
  m.SetString(0, QStringLiteral("user"));
  m.SetInt(1, -7);
  m.SetString(2, QString());
  // index 3 left unset

  EXPECT_EQ(m.GetSize(), 4);
  EXPECT_EQ(m.GetString(0), QStringLiteral("user"));
  EXPECT_EQ(m.GetInt(1), -7);
  // QString counts null and empty as equal, so this holds whichever of the two the slot gives
  // back.
  EXPECT_EQ(m.GetString(2), QString());

  struct Case {
    qsizetype index;
    const char* why;
  };
  const std::vector<Case> misses = {
      {3, "unset"}, {4, "past the end"}, {-1, "negative"}, {1 << 30, "far past the end"}};
  for (const Case& c : misses) {
    EXPECT_EQ(m.GetString(c.index), QString()) << c.why;
    EXPECT_EQ(m.GetInt(c.index), 0) << c.why;
  }
  // Wrong types read as empty or zero, never converted.
  EXPECT_EQ(m.GetString(1), QString());
  EXPECT_EQ(m.GetInt(0), 0);
  ProcessMessage digits(QStringLiteral("login_reply"));
  digits.SetSize(1);
  digits.SetString(0, QStringLiteral("1"));
  EXPECT_EQ(digits.GetInt(0), 0);
}

TEST(ProcessMessage, WritesOutsideTheListAreIgnored) {
  ProcessMessage m(QStringLiteral("x"));
  m.SetString(0, QStringLiteral("lost"));
  m.SetInt(0, 5);
  EXPECT_EQ(m.GetSize(), 0);
  m.SetSize(-3);
  EXPECT_EQ(m.GetSize(), 0);
  m.SetSize(1);
  // Index 1 equals the size, so it is one past the only slot, 0.
  m.SetInt(1, 9);
  m.SetString(-1, QStringLiteral("lost"));
  EXPECT_EQ(m.GetSize(), 1);
  EXPECT_EQ(m.GetInt(0), 0);
  // Shrinking drops what was beyond the new size.
  m.SetInt(0, 4);
  // Going to 0 and back to 1 must give a fresh slot; the 4 written above may not reappear.
  m.SetSize(0);
  m.SetSize(1);
  EXPECT_EQ(m.GetInt(0), 0);
}

TEST(MessageNameIs, ComparesExactly) {
  struct Case {
    QString name;
    bool matches;
  };
  const std::vector<Case> cases = {
      {QStringLiteral("login_msg"), true},           {QStringLiteral("Login_msg"), false},
      {QStringLiteral("LOGIN_MSG"), false},          {QStringLiteral("login_msg "), false},
      {QStringLiteral(" login_msg"), false},         {QStringLiteral("login_ms"), false},
      {QStringLiteral("login_msgs"), false},         {QString(), false},
      {QString::fromUtf8("login_msg\0", 10), false},
  };
  // The last row is ten characters long, with a NUL after "login_msg"; a comparison that stopped
  // at the first NUL would accept it.
  for (const Case& c : cases) {
    EXPECT_EQ(MessageNameIs(ProcessMessage(c.name), "login_msg"), c.matches) << c.name.toStdString();
  }
  EXPECT_TRUE(MessageNameIs(ProcessMessage(), ""));
  EXPECT_TRUE(MessageNameIs(ProcessMessage(QStringLiteral("名字")), "名字"));
}

}  // namespace
