/*
 * Turns a command id into plain data, an action with an optional trace line and page address, from
 * the first table row with that id. Carrying it out is the caller's part.
 */
#include "game/GameCommands.h"

#include "edition/Edition.h"

GameCommand DecideGameCommand(int id, int nEdition) {
  if (id < kGameFirstCommand || id > kGameLastCommand) return {};
  const auto decide = [id, nEdition](const TitleButtonSpec& row) {
    GameCommand c;
    c.action = row.action;
    if (row.traced) c.trace = QStringLiteral("CCorvanClientDlg----------------------------%1\n").arg(id);
    if (row.page) c.address = ProfileFor(nEdition).*row.page;
    return c;
  };
  for (const TitleButtonSpec& row : kTitleButtons)
    if (row.id == id) return decide(row);
  for (const TitleButtonSpec& row : kButtonlessGameCommands)
    if (row.id == id) return decide(row);
  return {};
}
