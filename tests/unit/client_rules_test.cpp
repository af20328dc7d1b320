/*
 * Checks the browser's decision rules without a running browser: what the context menu gains,
 * which action a menu id or key event stands for, the zoom factor that follows, where the
 * developer tools window opens, and which page may take the screen or the pointer. Each test runs
 * a table of rows through one rule and prints something of the failing row. Menu ids and key
 * events both end in a BrowserAction, and the zoom rule takes that same type as its input, so the
 * tables together cover the way from input to effect.
 */
#include <gtest/gtest.h>

#include "browser/ClientRules.h"
#include "engine/DevToolsWindow.h"
#include "fakes.h"
#include "qt_print.h"

namespace {

// The fake model reports a given number of engine entries and records what is added as "id:label",
// with "-" for the separator. The items come as a block of three or not at all: a count of 0 or -1
// adds nothing, while 1 and 12 add the same three.
TEST(ClientMenu, ItemsFollowTheEnginesEntries) {
  struct Case {
    int engineEntries;
    QStringList added;
  };
  const QStringList items = {QStringLiteral("-"), QStringLiteral("0:刷新"), QStringLiteral("1:开发者选项")};
  const std::vector<Case> cases = {{0, {}}, {-1, {}}, {1, items}, {12, items}};
  for (const Case& c : cases) {
    FakeMenuModel model(c.engineEntries);
    AddBrowserMenuItems(model);
    EXPECT_EQ(model.added, c.added) << c.engineEntries;
  }
}

// The way back from the menu: an id the menu handed out must give its action, and an id it did not
// hand out must give None, so that the engine's own commands are left alone.
TEST(ClientMenu, CommandIds) {
  struct Case {
    int id;
    BrowserAction action;
  };
  const std::vector<Case> cases = {{kMenuReload, BrowserAction::Reload},
                                   {kMenuDevTools, BrowserAction::OpenDevTools},
                                   {2, BrowserAction::None},
                                   {-1, BrowserAction::None},
                                   {26500, BrowserAction::None}};  // the engine's user range
  for (const Case& c : cases) EXPECT_EQ(MenuCommandAction(c.id), c.action) << c.id;
  // The numbers themselves are pinned because the menu test above spells them out in "0:" and
  // "1:".
  EXPECT_EQ(kMenuReload, 0);
  EXPECT_EQ(kMenuDevTools, 1);
}

// One key press can arrive as several events, so acting on the raw key-down alone makes it act
// once. The type also keeps text apart from keys, since a Char event carries a character in the
// same field that otherwise holds a key code.
TEST(ClientKeys, OnlyRawKeyDownOfF5F12AndEscAct) {
  struct Case {
    KeyEventType type;
    int code;
    int modifiers;
    BrowserAction action;
  };
  // Reload, the developer tools and Esc ignore the modifiers, but the zoom keys need Ctrl. Each
  // zoom key has two codes, one on the main keys and one on the number pad: 0xBB and 0x6B, 0xBD
  // and 0x6D, 0x30 and 0x60.
  const std::vector<Case> cases = {
      {KeyEventType::RawKeyDown, 0x74, 0, BrowserAction::Reload},
      {KeyEventType::RawKeyDown, 0x74, 0x4, BrowserAction::Reload},   // Ctrl+F5 too
      {KeyEventType::RawKeyDown, 0x74, 0xFF, BrowserAction::Reload},  // any modifiers
      {KeyEventType::RawKeyDown, 0x7B, 0, BrowserAction::OpenDevTools},
      {KeyEventType::RawKeyDown, 0x7B, 0x2, BrowserAction::OpenDevTools},
      {KeyEventType::KeyDown, 0x74, 0, BrowserAction::None},
      {KeyEventType::KeyUp, 0x74, 0, BrowserAction::None},
      {KeyEventType::Char, 0x74, 0, BrowserAction::None},  // the character "t"
      {KeyEventType::KeyUp, 0x7B, 0, BrowserAction::None},
      {KeyEventType::RawKeyDown, 0x75, 0, BrowserAction::None},  // F6
      {KeyEventType::RawKeyDown, 0x7A, 0, BrowserAction::None},  // F11
      {KeyEventType::RawKeyDown, 0, 0, BrowserAction::None},
      {KeyEventType::RawKeyDown, 0x1B, 0, BrowserAction::ExitFullscreen},
      {KeyEventType::RawKeyDown, 0x1B, 0x2, BrowserAction::ExitFullscreen},
      {KeyEventType::KeyUp, 0x1B, 0, BrowserAction::None},
      // Zoom: with Ctrl only, Shift or Alt beside it allowed (+ is Shift+= on many layouts).
      {KeyEventType::RawKeyDown, 0xBB, kModifierControl, BrowserAction::ZoomIn},
      {KeyEventType::RawKeyDown, 0xBB, kModifierControl | 0x02000000, BrowserAction::ZoomIn},
      {KeyEventType::RawKeyDown, 0x6B, kModifierControl, BrowserAction::ZoomIn},
      {KeyEventType::RawKeyDown, 0xBD, kModifierControl, BrowserAction::ZoomOut},
      {KeyEventType::RawKeyDown, 0x6D, kModifierControl, BrowserAction::ZoomOut},
      {KeyEventType::RawKeyDown, 0x30, kModifierControl, BrowserAction::ZoomReset},
      {KeyEventType::RawKeyDown, 0x60, kModifierControl, BrowserAction::ZoomReset},
      {KeyEventType::RawKeyDown, 0xBB, 0, BrowserAction::None},  // typing = in the game
      {KeyEventType::RawKeyDown, 0x30, 0, BrowserAction::None},
      {KeyEventType::KeyUp, 0xBB, kModifierControl, BrowserAction::None},
      {KeyEventType::RawKeyDown, 0x31, kModifierControl, BrowserAction::None},  // Ctrl+1
  };
  for (const Case& c : cases) {
    KeyEvent e;
    e.type = c.type;
    e.windows_key_code = c.code;
    e.modifiers = c.modifiers;
    EXPECT_EQ(KeyAction(e), c.action) << static_cast<int>(c.type) << " " << c.code;
  }
}

// Zooming moves along a fixed list of steps rather than by a fixed amount. A factor that is
// already a step must move on to the next one, so 1.1 gives 1.25 and not 1.1 again. The ends hold
// at 0.25 and 5.0, and an action that is no zoom returns the factor unchanged.
TEST(ClientRules, ZoomKeysStepAsAWebBrowserDoes) {
  struct Case {
    BrowserAction action;
    double from;
    double to;
  };
  const Case cases[] = {
      {BrowserAction::ZoomIn, 1.0, 1.1},    {BrowserAction::ZoomIn, 1.1, 1.25},
      {BrowserAction::ZoomOut, 1.0, 0.9},   {BrowserAction::ZoomOut, 0.5, 1.0 / 3},
      {BrowserAction::ZoomIn, 1.03, 1.1},   // between steps (Ctrl+wheel): the next one up
      {BrowserAction::ZoomOut, 1.03, 1.0},  // and down
      {BrowserAction::ZoomIn, 5.0, 5.0},    // no step further
      {BrowserAction::ZoomOut, 0.25, 0.25}, {BrowserAction::ZoomReset, 3.0, 1.0},
      {BrowserAction::ZoomReset, 1.0, 1.0}, {BrowserAction::Reload, 1.5, 1.5},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(ZoomFactorAfter(c.action, c.from), c.to) << static_cast<int>(c.action) << " " << c.from;
}

// Each side is two thirds of the work area rounded down, raised to 800 or 500, then cut to the
// work area. For 1366x768 that is 910x512, and the offsets are (1366 - 910) / 2 = 228 and (768 -
// 512) / 2 = 128, added to the area's own corner.
TEST(DevToolsWindow, TwoThirdsOfTheWorkAreaAtLeast800x500InsideItCentred) {
  struct Case {
    const char* screen;
    QRect workArea;
    QRect window;
  };
  // The rows with another origin catch a result centred on the first screen: -1024 + 112 = -912.
  // In the huge row, twice 2000000000 does not fit in a 32-bit int, so the two thirds must be
  // worked out in a wider type or in another order.
  const std::vector<Case> cases = {
      {"1920x1080", QRect(0, 0, 1920, 1080), QRect(320, 180, 1280, 720)},
      {"1366x768", QRect(0, 0, 1366, 768), QRect(228, 128, 910, 512)},
      {"1600x900", QRect(0, 0, 1600, 900), QRect(267, 150, 1066, 600)},
      {"1024x768: the least width", QRect(0, 0, 1024, 768), QRect(112, 128, 800, 512)},
      {"800x600: the least size", QRect(0, 0, 800, 600), QRect(0, 50, 800, 500)},
      {"640x480: the whole work area", QRect(0, 0, 640, 480), QRect(0, 0, 640, 480)},
      {"a panel above", QRect(0, 27, 1366, 741), QRect(228, 147, 910, 500)},
      {"the second screen", QRect(1920, 0, 1600, 900), QRect(2187, 150, 1066, 600)},
      {"a screen left of the first", QRect(-1024, 100, 1024, 768), QRect(-912, 228, 800, 512)},
      {"odd sizes", QRect(0, 0, 1001, 751), QRect(100, 125, 800, 500)},
      {"huge", QRect(0, 0, 2000000000, 2000000000), QRect(333333333, 333333333, 1333333333, 1333333333)},
  };
  for (const Case& c : cases) {
    const QRect r = DevToolsWindowRect(c.workArea);
    EXPECT_EQ(r, c.window) << c.screen;
    // Holds even where the least size is larger than the screen, as with 640x480.
    EXPECT_TRUE(c.workArea.contains(r)) << c.screen;
  }
  // No work area known: a usable size at its corner rather than nothing.
  EXPECT_EQ(DevToolsWindowRect(QRect()), QRect(0, 0, 800, 500));
  // One side of zero is enough to count as no work area; the height of 300 is then ignored too.
  EXPECT_EQ(DevToolsWindowRect(QRect(10, 20, 0, 300)), QRect(10, 20, 800, 500));
}

// The rows cross both roles and both features with the pop-up flag. Of the eight, just the two for
// the game's own page are granted, so a change that looks at the role alone fails on the pop-up
// rows.
TEST(PageFeatures, OnlyTheGameWindowsOwnPageTakesTheScreenOrThePointer) {
  struct Case {
    BrowserRole role;
    PageFeature feature;
    bool popup;
    bool granted;
  };
  const std::vector<Case> cases = {
      {BrowserRole::Game, PageFeature::Fullscreen, false, true},
      {BrowserRole::Game, PageFeature::PointerLock, false, true},
      // A pop-up or the developer tools would take the game window's place.
      {BrowserRole::Game, PageFeature::Fullscreen, true, false},
      {BrowserRole::Game, PageFeature::PointerLock, true, false},
      {BrowserRole::Portal, PageFeature::Fullscreen, false, false},
      {BrowserRole::Portal, PageFeature::PointerLock, false, false},
      {BrowserRole::Portal, PageFeature::Fullscreen, true, false},
      {BrowserRole::Portal, PageFeature::PointerLock, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GrantsPageFeature(c.role, c.feature, c.popup), c.granted)
        << static_cast<int>(c.role) << " " << static_cast<int>(c.feature) << " " << c.popup;
  }
}

}  // namespace
