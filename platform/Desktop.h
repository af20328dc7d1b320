#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

// What the program asks of the desktop: the user's browser, boxes (its own
// and a page's), the save dialog, a download's progress window, the screen.
// The composition root hands one to the windows and the engine; tests hand a
// fake that answers and records.

enum class MessageBoxButtons { Ok, YesNo, OkCancel };
enum class MessageBoxIcon { None, Information };
enum class MessageBoxAnswer { Ok, Yes, No, Cancel };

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

// A page's prompt: a line of text to type.
struct TextRequest {
  QObject* owner = nullptr;
  QString text;
  QString caption;
  QString defaultValue;
};

struct DownloadProgressRequest {
  QObject* owner = nullptr;  // the window that started it
  QString fileName;
  std::function<void()> cancelled;  // the user cancelled it there
};

// A running download's window; it closes when this is destroyed.
class DownloadProgress {
 public:
  virtual ~DownloadProgress() = default;
  // Shows it (the first time) with these counts; `total` < 0 when unknown.
  virtual void Update(qint64 received, qint64 total) = 0;
};

// The caption of the launcher's own boxes and questions.
inline const QString kNoticeCaption = QStringLiteral("溫馨提示");

// The caption of a page's own box (alert, confirm, prompt): the host that
// asked, so the player sees whose it is.
QString PageBoxCaption(const QString& originHost);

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
  // Waits as ShowBox; true with the typed text in `text`, false when cancelled.
  virtual bool AskText(const TextRequest& request, QString& text) = 0;
  // Shows the box and returns at once; `done` (may be empty) gets the answer later.
  virtual void ShowBoxLater(const MessageBoxRequest& request, MessageBoxDone done) = 0;
  // Shows the dialog and returns at once; `done` gets the chosen path later.
  virtual void AskSavePath(const SaveDialogRequest& request, SaveDialogDone done) = 0;
  // A progress window for a download that runs on; shown at its first Update.
  virtual std::unique_ptr<DownloadProgress> ShowDownloadProgress(const DownloadProgressRequest& request) = 0;
  // The part of the primary screen windows may cover.
  virtual QRect WorkArea() const = 0;

  // A waiting box (the close question, a page's box) is open.
  bool QuestionOpen() const { return m_questionsOpen > 0; }
  // Runs `call` now, or on the window thread once no waiting box is open:
  // nothing else takes the user's input from under such a box.
  void WhenNoQuestionOpen(std::function<void()> call);

 private:
  friend class WaitingQuestion;
  int m_questionsOpen = 0;
  QList<std::function<void()>> m_waiting;
};

// Hands an address to the user's own browser; only http/https ever leave.
void OpenInUserBrowser(Desktop& desktop, const QString& url);

// A box that waits for its answer. While it is open, QuestionOpen() holds.
MessageBoxAnswer ShowMessageBox(Desktop& desktop, const MessageBoxRequest& request);
// A prompt that waits for its answer, counted as ShowMessageBox's box.
bool AskForText(Desktop& desktop, const TextRequest& request, QString& text);
