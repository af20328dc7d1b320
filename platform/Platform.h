#pragma once

#include <QObject>
#include <QString>
#include <functional>

// The few platform facilities the program's logic calls. The Qt layer installs
// the real ones at start-up; tests may answer boxes and dialogs instead.

enum class MessageBoxButtons { Ok, YesNo };
enum class MessageBoxIcon { None, Information };
enum class MessageBoxAnswer { Ok, Yes, No };

struct MessageBoxRequest {
  QObject* owner = nullptr;  // a window, or none
  QString text;
  QString caption;
  MessageBoxButtons buttons = MessageBoxButtons::Ok;
  MessageBoxIcon icon = MessageBoxIcon::None;
};

struct SaveDialogRequest {
  QObject* owner = nullptr;
  QString proposedPath;
};

// How an address is handed to the system ("open" verb or the default action).
enum class OpenVerb { Default, Open };

struct PlatformHooks {
  std::function<void(const QString& url, OpenVerb verb)> openExternal;
  std::function<MessageBoxAnswer(const MessageBoxRequest&)> messageBox;
  std::function<QString(const SaveDialogRequest&)> saveFileDialog;  // empty = cancelled
  std::function<void(const QString& url)> requestOpenGameWindow;    // queued to the window thread
  // True while the pointer is on a game link, false when it has left it.
  std::function<void(bool onGameLink)> requestSpareGameWindow;  // queued to the window thread
  std::function<void()> deleteAllCookies;
};

PlatformHooks& Platform();

// Hands an address to the user's own browser; only http/https ever leave.
void OpenInUserBrowser(const QString& url, OpenVerb verb);

MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& request);
