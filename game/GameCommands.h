#pragma once

#include <QString>

#include "game/TitleBarLayout.h"

inline constexpr int kGameFirstCommand = kGameCloseCommand;
inline constexpr int kGameLastCommand = 20009;

struct GameCommand {
  GameAction action = GameAction::None;
  QString trace;    // written first; empty for none
  QString address;  // the page to open
};

// The command's row for the edition (kTitleButtons, kButtonlessGameCommands);
// nothing for an id without one.
GameCommand DecideGameCommand(int id, int nEdition);

inline const QString kCleanQuestion = QStringLiteral("即將清理緩存，是否繼續?");
