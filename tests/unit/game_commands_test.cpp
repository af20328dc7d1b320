/*
 * Checks how a command id and an edition number become a game window action, a trace line and a
 * page address. One table drives DecideGameCommand for editions 1 and 0 and compares all three
 * results. Two smaller tests pin the literal addresses and the wording of the cleaning question.
 * The table takes its expected addresses from ProfileFor, so it proves the mapping, while the
 * literal test proves the text.
 */
#include <gtest/gtest.h>

#include "edition/Edition.h"
#include "game/GameCommands.h"
#include "platform/Desktop.h"
#include "qt_print.h"

namespace {

QString CommandTrace(int id) {
  return QStringLiteral("CCorvanClientDlg") + QString(28, QLatin1Char('-')) + QString::number(id) +
         QLatin1Char('\n');
}

TEST(GameCommands, EveryIdOfBothEditions) {
  struct Case {
    int id;
    GameAction action;
    // Independent of the action: 20004 is traced though its action is None, while 20006 cleans
    // cookies without a trace.
    bool traced;
    QString orvlAddress;
    QString moltAddress;
  };
  const EditionProfile& orvl = ProfileFor(1);
  const EditionProfile& molt = ProfileFor(0);
  const std::vector<Case> cases = {
      {20001, GameAction::Close, true, {}, {}},
      {20002, GameAction::Restore, true, {}, {}},
      {20003, GameAction::Minimize, true, {}, {}},
      {20004, GameAction::None, true, {}, {}},
      {20005, GameAction::Reload, true, {}, {}},
      {20006, GameAction::CleanCookies, false, {}, {}},
      {20007, GameAction::OpenPage, true, orvl.GameServicePage, molt.GameServicePage},
      {20008, GameAction::OpenPage, true, orvl.FanPage, molt.FanPage},
      {20009, GameAction::OpenPage, true, orvl.GamePaymentPage, molt.GamePaymentPage},
      {20000, GameAction::None, false, {}, {}},
      {20010, GameAction::None, false, {}, {}},
      {10007, GameAction::None, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    for (const int edition : {1, 0}) {
      const GameCommand g = DecideGameCommand(c.id, edition);
      EXPECT_EQ(g.action, c.action);
      EXPECT_EQ(g.trace, c.traced ? CommandTrace(c.id) : QString());
      EXPECT_EQ(g.address, edition ? c.orvlAddress : c.moltAddress);
    }
  }
}

TEST(GameCommands, GamePagesDifferFromThePortalsInTheFirstEdition) {
  const QString& host = BuildHosts().orvlWebHost;
  EXPECT_EQ(DecideGameCommand(20009, 1).address,
            QStringLiteral("http://") + host + QStringLiteral("/payment/esafe_webatm?game_id=91"));
  EXPECT_EQ(DecideGameCommand(20007, 1).address,
            QStringLiteral("https://") + host + QStringLiteral("/service/online"));
  // The two windows have separate payment pages in edition 1 but share one in edition 0, so
  // neither profile field can stand in for the other.
  EXPECT_NE(DecideGameCommand(20009, 1).address, ProfileFor(1).PortalPaymentPage);
  EXPECT_EQ(DecideGameCommand(20009, 0).address, ProfileFor(0).PortalPaymentPage);
  EXPECT_EQ(DecideGameCommand(20007, 0).address, ProfileFor(0).PortalServicePage);
}

TEST(GameCommands, CleaningQuestionTexts) {
  // Full-width comma, plain ASCII question mark.
  EXPECT_EQ(kCleanQuestion, QStringLiteral("即將清理緩存\uFF0C是否繼續?"));
  EXPECT_EQ(kNoticeCaption, QStringLiteral("溫馨提示"));
}

}  // namespace
