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

QRect DevToolsWindowRect(const QRect& workArea) {
  const QSize least(800, 500);
  if (workArea.width() <= 0 || workArea.height() <= 0) return QRect(workArea.topLeft(), least);
  // 64-bit: a hostile screen size must not overflow the two thirds.
  const auto third = [](int n) { return static_cast<int>(static_cast<qint64>(n) * 2 / 3); };
  const QSize size =
      QSize(third(workArea.width()), third(workArea.height())).expandedTo(least).boundedTo(workArea.size());
  return QRect(QPoint(workArea.left() + (workArea.width() - size.width()) / 2,
                      workArea.top() + (workArea.height() - size.height()) / 2),
               size);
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

bool LoadEndShowsGameWindow(const QString& url) {
  return !url.isEmpty() && url != QLatin1String("about:blank");
}
