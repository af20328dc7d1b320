/*
 * Maps menu ids and key events to a BrowserAction, and a zoom action with the current factor to
 * the next factor. The functions keep no state and leave carrying out the action to the caller, so
 * a menu item and a key with the same action behave alike.
 */
#include "browser/ClientRules.h"

#include <iterator>

void AddBrowserMenuItems(MenuModel& model) {
  // An engine menu without items stays empty instead of showing just these two.
  if (model.GetCount() <= 0) return;
  model.AddSeparator();
  model.AddItem(kMenuReload, QStringLiteral("刷新"));
  model.AddItem(kMenuDevTools, QStringLiteral("开发者选项"));
}

BrowserAction MenuCommandAction(int commandId) {
  switch (commandId) {
    case kMenuReload:
      return BrowserAction::Reload;
    case kMenuDevTools:
      return BrowserAction::OpenDevTools;
    default:
      return BrowserAction::None;
  }
}

BrowserAction KeyAction(const KeyEvent& event) {
  // Other events of the same press, such as its release, must not act a second time.
  if (event.type != KeyEventType::RawKeyDown) return BrowserAction::None;
  if (event.windows_key_code == kKeyF5) return BrowserAction::Reload;
  if (event.windows_key_code == kKeyF12) return BrowserAction::OpenDevTools;
  if (event.windows_key_code == kKeyEscape) return BrowserAction::ExitFullscreen;
  if (!(event.modifiers & kModifierControl)) return BrowserAction::None;
  switch (event.windows_key_code) {
    case kKeyOemPlus:
    case kKeyAdd:
      return BrowserAction::ZoomIn;
    case kKeyOemMinus:
    case kKeySubtract:
      return BrowserAction::ZoomOut;
    case kKey0:
    case kKeyNumpad0:
      return BrowserAction::ZoomReset;
    default:
      return BrowserAction::None;
  }
}

namespace {
// A web browser's zoom steps.
constexpr double kZoomSteps[] = {0.25, 1.0 / 3, 0.5,  2.0 / 3, 0.75, 0.8, 0.9, 1.0, 1.1,
                                 1.25, 1.5,     1.75, 2.0,     2.5,  3.0, 4.0, 5.0};
// Ctrl+wheel leaves the engine between steps.
constexpr double kZoomSlack = 0.005;
}  // namespace

double ZoomFactorAfter(BrowserAction action, double current) {
  switch (action) {
    case BrowserAction::ZoomReset:
      return 1.0;
    case BrowserAction::ZoomIn:
      // The slack treats 0.997 as 100 %: 1.0 is not above 1.002, so the answer is 1.1 and not a
      // barely visible move to 1.0.
      for (double step : kZoomSteps)
        if (step > current + kZoomSlack) return step;
      return current;
    case BrowserAction::ZoomOut:
      // Searched from the largest step down, so the first match is the nearest below: 1.0 gives
      // 0.9, while 0.25 finds none and stays.
      for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it < current - kZoomSlack) return *it;
      return current;
    default:
      return current;
  }
}

bool GrantsPageFeature(BrowserRole role, PageFeature feature, bool popup) {
  // Tested before the role, because a pop-up sharing the game window's client is asked about with
  // the game's role.
  if (popup) return false;
  switch (feature) {
    case PageFeature::Fullscreen:
    case PageFeature::PointerLock:
      return role == BrowserRole::Game;
  }
  return false;
}
