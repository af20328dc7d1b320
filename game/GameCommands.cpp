#include "game/GameCommands.h"

#include "edition/Edition.h"

GameCommand DecideGameCommand(int id, int nEdition) {
  if (id < kGameFirstCommand || id > kGameLastCommand) return {};
  const EditionProfile& p = ProfileFor(nEdition);
  GameCommand c;
  c.trace = QStringLiteral("CCorvanClientDlg----------------------------%1\n").arg(id);
  switch (id) {
    case 20001:
      c.action = GameAction::Close;
      break;
    case 20002:
      c.action = GameAction::Restore;
      break;
    case 20003:
      c.action = GameAction::Minimize;
      break;
    case 20004:
      break;
    case 20005:
      c.action = GameAction::Reload;
      break;
    case 20006:
      c.action = GameAction::CleanCookies;
      c.trace.clear();
      break;
    case 20007:
      c.action = GameAction::OpenPage;
      c.address = p.GameServicePage;
      break;
    case 20008:
      c.action = GameAction::OpenPage;
      c.address = p.FanPage;
      break;
    case 20009:
      c.action = GameAction::OpenPage;
      c.address = p.GamePaymentPage;
      break;
  }
  return c;
}
