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

// The caption of the launcher's own boxes and questions.
inline const QString kNoticeCaption = QStringLiteral("溫馨提示");

// One of the launcher's own boxes (an information icon, under its caption):
// a notice with Ok, or a question with Yes and No.
MessageBoxRequest NoticeBox(QObject* owner, const QString& text, MessageBoxButtons buttons);

using MessageBoxDone = std::function<void(MessageBoxAnswer)>;
using SaveDialogDone = std::function<void(const QString& path)>;  // empty = cancelled

struct PlatformHooks {
  std::function<void(const QString& url, OpenVerb verb)> openExternal;
  // Waits for the answer in a loop of its own: never from an engine callback.
  std::function<MessageBoxAnswer(const MessageBoxRequest&)> messageBox;
  // Shows the box and returns at once; `done` gets the answer later.
  std::function<void(const MessageBoxRequest&, MessageBoxDone done)> messageBoxLater;
  // Shows the dialog and returns at once; `done` gets the chosen path later.
  std::function<void(const SaveDialogRequest&, SaveDialogDone done)> saveFileDialog;
  std::function<void(const QString& url)> requestOpenGameWindow;  // queued to the window thread
  // True while the pointer is on a game link, false when it has left it.
  std::function<void(bool onGameLink)> requestSpareGameWindow;  // queued to the window thread
  std::function<void()> deleteAllCookies;
};

PlatformHooks& Platform();

// Hands an address to the user's own browser; only http/https ever leave.
void OpenInUserBrowser(const QString& url, OpenVerb verb);

// A box that waits for its answer. While it is open, QuestionOpen() holds.
MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& request);

// A box that returns at once: pages and the engine go on while it is open.
// `done` (may be empty) gets the answer.
void ShowMessageBoxLater(const MessageBoxRequest& request, MessageBoxDone done);

// A waiting question (the close question) is open.
bool QuestionOpen();
// Runs `call` now, or on the window thread once no waiting question is open:
// nothing else takes the user's input from under such a question.
void WhenNoQuestionOpen(std::function<void()> call);
