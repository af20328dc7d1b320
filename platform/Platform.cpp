/*
 * Routes requests for the browser and for boxes through one shared table of hooks, and counts the
 * waiting boxes that are open. ShowMessageBox raises the count around its hook; WhenNoQuestionOpen
 * parks calls while the count is above zero. The count and the queue have no lock, so they must be
 * used from one thread.
 */
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QList>
#include <utility>

#include "platform/ExternalUrl.h"
#include "platform/Trace.h"

PlatformHooks& Platform() {
  static PlatformHooks hooks;
  return hooks;
}

MessageBoxRequest NoticeBox(QObject* owner, const QString& text, MessageBoxButtons buttons) {
  MessageBoxRequest box;
  box.owner = owner;
  box.text = text;
  box.caption = kNoticeCaption;
  box.buttons = buttons;
  box.icon = MessageBoxIcon::Information;
  return box;
}

void OpenInUserBrowser(const QString& url, OpenVerb verb) {
  if (!IsSafeExternalUrl(url)) {
    Trace(kRefusedOutsideTrace);
    return;
  }
  if (Platform().openExternal) Platform().openExternal(url, verb);
}

namespace {
struct Questions {
  int open = 0;
  QList<std::function<void()>> waiting;
};

Questions& Q() {
  static Questions q;
  return q;
}

// With no hook installed, a question counts as answered No, so nothing gets confirmed unasked.
MessageBoxAnswer DefaultAnswer(const MessageBoxRequest& request) {
  return request.buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::No : MessageBoxAnswer::Ok;
}
}  // namespace

MessageBoxAnswer ShowMessageBox(const MessageBoxRequest& request) {
  if (!Platform().messageBox) return DefaultAnswer(request);
  ++Q().open;
  const MessageBoxAnswer answer = Platform().messageBox(request);
  // Boxes can nest: when the inner of two closes, the count goes from 2 to 1 and the parked calls
  // wait for the outer one.
  if (--Q().open == 0 && !Q().waiting.isEmpty()) {
    // The queue is emptied first, so a call that parks another adds to a fresh list.
    const QList<std::function<void()>> calls = std::exchange(Q().waiting, {});
    // Later, from the loop: an answer that ends the run leaves no loop to
    // run them, and nothing opens just before the end.
    for (const auto& call : calls) {
      if (QCoreApplication::instance()) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), call, Qt::QueuedConnection);
      } else {
        call();
      }
    }
  }
  return answer;
}

void ShowMessageBoxLater(const MessageBoxRequest& request, MessageBoxDone done) {
  if (Platform().messageBoxLater) {
    Platform().messageBoxLater(request, std::move(done));
    return;
  }
  const MessageBoxAnswer answer = ShowMessageBox(request);
  if (done) done(answer);
}

bool QuestionOpen() { return Q().open > 0; }

void WhenNoQuestionOpen(std::function<void()> call) {
  if (!call) return;
  if (QuestionOpen()) {
    Q().waiting.push_back(std::move(call));
    return;
  }
  call();
}
