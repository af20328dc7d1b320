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

QString PageBoxCaption(const QString& originHost) {
  return originHost.isEmpty() ? QStringLiteral("JavaScript") : originHost;
}

void OpenInUserBrowser(Desktop& desktop, const QString& url) {
  if (!IsSafeExternalUrl(url)) {
    Trace(kRefusedOutsideTrace);
    return;
  }
  desktop.OpenExternal(url);
}

// Counts a waiting box for as long as it is open; the calls that waited for
// it run once the last one is answered.
class WaitingQuestion {
 public:
  explicit WaitingQuestion(Desktop& desktop) : m_desktop(desktop) { ++m_desktop.m_questionsOpen; }
  ~WaitingQuestion() {
    if (--m_desktop.m_questionsOpen > 0 || m_desktop.m_waiting.isEmpty()) return;
    const QList<std::function<void()>> calls = std::exchange(m_desktop.m_waiting, {});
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
  WaitingQuestion(const WaitingQuestion&) = delete;
  WaitingQuestion& operator=(const WaitingQuestion&) = delete;

 private:
  Desktop& m_desktop;
};

MessageBoxAnswer ShowMessageBox(Desktop& desktop, const MessageBoxRequest& request) {
  const WaitingQuestion open(desktop);
  return desktop.ShowBox(request);
}

bool AskForText(Desktop& desktop, const TextRequest& request, QString& text) {
  const WaitingQuestion open(desktop);
  return desktop.AskText(request, text);
}

void Desktop::WhenNoQuestionOpen(std::function<void()> call) {
  if (!call) return;
  if (QuestionOpen()) {
    m_waiting.push_back(std::move(call));
    return;
  }
  call();
}
