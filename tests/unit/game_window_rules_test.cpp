/*
 * Pins the two rules on game windows: how many may be open, and when a spare one is made.
 */
#include <gtest/gtest.h>

#include "game/GameWindowRules.h"

// The limit is exclusive: kMaxGameWindows - 1 still passes and kMaxGameWindows itself is refused.
TEST(GameWindowRules, GameWindowsAreBounded) {
  EXPECT_TRUE(MayOpenGameWindow(0));
  EXPECT_TRUE(MayOpenGameWindow(kMaxGameWindows - 1));
  EXPECT_FALSE(MayOpenGameWindow(kMaxGameWindows));
  EXPECT_FALSE(MayOpenGameWindow(1000));
}

TEST(GameWindowRules, OneSpareOnlyForTheFirstGameFromAPortalOnScreen) {
  // Each refusing row changes one input of the first row, so a failure names the condition that
  // was lost.
  const struct {
    const char* name;
    bool haveSpare;
    bool portalVisible;
    int live;
    bool singleProcess;
    bool makes;
  } cases[] = {
      {"the first game", false, true, 0, false, true},
      {"a spare is there already", true, true, 0, false, false},
      {"the portal is hidden", false, false, 0, false, false},
      {"a game window is open", false, true, 1, false, false},
      {"a single-process run", false, true, 0, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MakesSpareGameWindow(c.haveSpare, c.portalVisible, c.live, c.singleProcess), c.makes) << c.name;
  }
}
