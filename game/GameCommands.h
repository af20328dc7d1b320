#pragma once

#include <QString>

inline constexpr int kGameFirstCommand = 20001;
inline constexpr int kGameLastCommand = 20009;

enum class GameAction { None, Close, Restore, Minimize, Reload, CleanCookies, OpenPage };

struct GameCommand {
  GameAction action = GameAction::None;
  QString trace;    // written first; empty for none
  QString address;  // the page to open
};

GameCommand DecideGameCommand(int id, int nEdition);

inline const QString kCleanQuestion = QStringLiteral("即將清理緩存，是否繼續?");
