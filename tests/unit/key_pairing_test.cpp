#include <gtest/gtest.h>

#include <QtGlobal>
#include <vector>

#include "engine/KeyPairing.h"

namespace {

TEST(KeyPairing, OnlyReleasesOfKeysSeenGoingDown) {
  struct Step {
    bool press;
    quint64 key;
    bool delivered;  // for releases
  };
  const quint64 enter = KeyPairing::KeyOf(36, 0x01000004);
  const quint64 a = KeyPairing::KeyOf(38, 'A');
  const std::vector<std::vector<Step>> sequences = {
      // The Enter that closed a dialog: no press seen here.
      {{false, enter, false}},
      // An ordinary key, and a second release of it.
      {{true, a, true}, {false, a, true}, {false, a, false}},
      // Two keys held together, released in any order.
      {{true, a, true}, {true, enter, true}, {false, a, true}, {false, enter, true}},
      // Held down (repeated presses): one release.
      {{true, a, true}, {true, a, true}, {false, a, true}, {false, a, false}},
  };
  for (size_t i = 0; i < sequences.size(); ++i) {
    KeyPairing keys;
    for (const Step& s : sequences[i]) {
      if (s.press) {
        keys.Pressed(s.key);
      } else {
        EXPECT_EQ(keys.Released(s.key), s.delivered) << "sequence " << i;
      }
    }
  }
}

TEST(KeyPairing, ScanCodeFirstToolkitCodeWithoutOne) {
  // Shift changes the toolkit's code between press and release, not the scan code.
  EXPECT_EQ(KeyPairing::KeyOf(10, '1'), KeyPairing::KeyOf(10, '!'));
  EXPECT_NE(KeyPairing::KeyOf(0, '1'), KeyPairing::KeyOf(0, '!'));
  EXPECT_NE(KeyPairing::KeyOf(0, 10), KeyPairing::KeyOf(10, 0));
}

}  // namespace
