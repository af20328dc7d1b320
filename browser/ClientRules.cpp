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
  return BrowserAction::None;
}
