#include <gtest/gtest.h>

#include <vector>

#include "engine/DialogRules.h"

namespace {

// One box: opened `gapMs` after the previous one closed (or after the page
// started), open for `openMs`; `press`: the player presses in the page first.
struct Box {
  qint64 gapMs;
  qint64 openMs;
  bool shown;
  bool press = false;
};

struct GateCase {
  const char* name;
  std::vector<Box> boxes;
};

const GateCase kCases[] = {
    {"three_in_a_row_then_silence",
     {{0, 100, true}, {10, 100, true}, {10, 100, true}, {10, 0, false}, {10, 0, false}}},
    {"answered_instantly_in_a_loop", {{0, 0, true}, {0, 0, true}, {0, 0, true}, {0, 0, false}}},
    // The gap counts from the close: a slow reader is not a reason to let a loop go on.
    {"slow_reader_still_silenced", {{0, 20000, true}, {5, 20000, true}, {5, 20000, true}, {5, 0, false}}},
    {"spaced_boxes_never_silenced",
     {{0, 100, true},
      {kDialogRunGapMs + 1, 100, true},
      {kDialogRunGapMs + 1, 100, true},
      {kDialogRunGapMs + 1, 100, true},
      {kDialogRunGapMs + 1, 100, true}}},
    {"gap_at_the_limit_continues",
     {{0, 0, true}, {kDialogRunGapMs, 0, true}, {kDialogRunGapMs, 0, true}, {kDialogRunGapMs, 0, false}}},
    {"a_pause_starts_a_new_run",
     {{0, 0, true},
      {10, 0, true},
      {kDialogRunGapMs + 1, 0, true},
      {10, 0, true},
      {10, 0, true},
      {10, 0, false}}},
    // Asking again and again keeps it silenced; a minute without asking lifts it.
    {"silence_lasts_while_the_page_keeps_asking",
     {{0, 0, true},
      {0, 0, true},
      {0, 0, true},
      {0, 0, false},
      {kDialogQuietMs - 1, 0, false},
      {kDialogQuietMs - 1, 0, false},
      {kDialogQuietMs, 0, true},
      {0, 0, true},
      {0, 0, true},
      {0, 0, false}}},
    {"a_press_in_the_page_lifts_the_silence",
     {{0, 0, true},
      {0, 0, true},
      {0, 0, true},
      {0, 0, false},
      {0, 0, true, true},
      {0, 0, true},
      {0, 0, true},
      {0, 0, false}}},
};

TEST(DialogGate, APageThatKeepsOpeningBoxesIsSilencedUntilThePlayerPressesInIt) {
  for (const GateCase& c : kCases) {
    DialogGate gate;
    qint64 now = 1000;
    int i = 0;
    for (const Box& b : c.boxes) {
      if (b.press) gate.Reset();
      now += b.gapMs;
      const bool shown = gate.Admit(now);
      EXPECT_EQ(shown, b.shown) << c.name << ", box " << i;
      if (shown) {
        now += b.openMs;
        gate.Closed(now);
      }
      ++i;
    }
  }
}

TEST(DialogGate, AClockThatGoesBackStartsANewRunInsteadOfSilencing) {
  DialogGate gate;
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(gate.Admit(100000 - i * 10000)) << i;
    gate.Closed(100000 - i * 10000);
  }
}

}  // namespace
