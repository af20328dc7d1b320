#include "platform/Desktop.h"

#include <QCoreApplication>
#include <QList>
#include <utility>

#include "platform/ExternalUrl.h"
#include "platform/Trace.h"

MessageBoxRequest NoticeBox(QObject* owner, const QString& text, MessageBoxButtons buttons) {
  MessageBoxRequest box;
  box.owner = owner;
  box.text = text;
  box.caption = kNoticeCaption;
  box.buttons = buttons;
  box.icon = MessageBoxIcon::Information;
  return box;
}

void OpenInUserBrowser(Desktop& desktop, const QString& url) {
  if (!IsSafeExternalUrl(url)) {
    Trace(kRefusedOutsideTrace);
    return;
  }
  desktop.OpenExternal(url);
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
}  // namespace

MessageBoxAnswer ShowMessageBox(Desktop& desktop, const MessageBoxRequest& request) {
  ++Q().open;
  const MessageBoxAnswer answer = desktop.ShowBox(request);
  if (--Q().open == 0 && !Q().waiting.isEmpty()) {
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

bool QuestionOpen() { return Q().open > 0; }

void WhenNoQuestionOpen(std::function<void()> call) {
  if (!call) return;
  if (QuestionOpen()) {
    Q().waiting.push_back(std::move(call));
    return;
  }
  call();
}
