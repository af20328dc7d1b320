#include "browser/ClientRules.h"

void AddBrowserMenuItems(MenuModel& model) {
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
  if (event.type != KeyEventType::RawKeyDown) return BrowserAction::None;
  if (event.windows_key_code == kKeyF5) return BrowserAction::Reload;
  if (event.windows_key_code == kKeyF12) return BrowserAction::OpenDevTools;
  if (event.windows_key_code == kKeyEscape) return BrowserAction::ExitFullscreen;
  return BrowserAction::None;
}

bool GrantsPageFeature(BrowserRole role, PageFeature feature, bool popup) {
  if (popup) return false;
  switch (feature) {
    case PageFeature::Fullscreen:
    case PageFeature::PointerLock:
      return role == BrowserRole::Game;
  }
  return false;
}
