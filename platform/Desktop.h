#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <functional>

// What the program asks of the desktop: the user's browser, boxes, the save
// dialog, the screen. The composition root hands one to the windows and the
// engine; tests hand a fake that answers and records.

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

// The caption of the launcher's own boxes and questions.
inline const QString kNoticeCaption = QStringLiteral("溫馨提示");

// One of the launcher's own boxes (an information icon, under its caption):
// a notice with Ok, or a question with Yes and No.
MessageBoxRequest NoticeBox(QObject* owner, const QString& text, MessageBoxButtons buttons);

using MessageBoxDone = std::function<void(MessageBoxAnswer)>;
using SaveDialogDone = std::function<void(const QString& path)>;  // empty = cancelled

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Hands a web address to the user's own browser.
  virtual void OpenExternal(const QString& url) = 0;
  // Waits for the answer in a loop of its own: from an engine callback only
  // where the page waits anyway (its own dialogs, the bridge's login).
  virtual MessageBoxAnswer ShowBox(const MessageBoxRequest& request) = 0;
  // Shows the box and returns at once; `done` (may be empty) gets the answer later.
  virtual void ShowBoxLater(const MessageBoxRequest& request, MessageBoxDone done) = 0;
  // Shows the dialog and returns at once; `done` gets the chosen path later.
  virtual void AskSavePath(const SaveDialogRequest& request, SaveDialogDone done) = 0;
  // The part of the primary screen windows may cover.
  virtual QRect WorkArea() const = 0;
};

// Hands an address to the user's own browser; only http/https ever leave.
void OpenInUserBrowser(Desktop& desktop, const QString& url);

// A box that waits for its answer. While it is open, QuestionOpen() holds.
MessageBoxAnswer ShowMessageBox(Desktop& desktop, const MessageBoxRequest& request);

// A waiting question (the close question) is open.
bool QuestionOpen();
// Runs `call` now, or on the window thread once no waiting question is open:
// nothing else takes the user's input from under such a question.
void WhenNoQuestionOpen(std::function<void()> call);
