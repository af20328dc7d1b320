/*
 * Tests the desktop helpers against FakeDesktop, which records requests and gives prepared
 * answers. OpenInUserBrowser passes web addresses on and refuses others, while ShowMessageBox and
 * AskForText return what the desktop answers. The last two tests cover the state these share:
 * while a question or prompt waits, QuestionOpen is true and work given to WhenNoQuestionOpen is
 * held back until it is answered.
 */
#include <gtest/gtest.h>

#include "fakes.h"
#include "platform/Desktop.h"
#include "qt_print.h"

namespace {

TEST(OpenInUserBrowser, HandsWebAddressesOverUnchanged) {
  FakeDesktop desktop;
  TraceCapture traces;
  // The %20 has to arrive as written; decoding and encoding the address again on the way could
  // change what it means.
  OpenInUserBrowser(desktop, QStringLiteral("https://h.test/a%20b?q=1"));
  OpenInUserBrowser(desktop, QStringLiteral("http://h.test/"));
  EXPECT_EQ(desktop.opened, (std::vector<QString>{QStringLiteral("https://h.test/a%20b?q=1"),
                                                  QStringLiteral("http://h.test/")}));
  EXPECT_TRUE(traces.lines.isEmpty());
}

TEST(OpenInUserBrowser, RefusesOtherAddressesWithATrace) {
  FakeDesktop desktop;
  for (const QString& url :
       {QStringLiteral("file:///etc/passwd"), QStringLiteral("javascript:x"), QString()}) {
    // A new capture for each address, so the count of one line applies to that address alone.
    TraceCapture traces;
    OpenInUserBrowser(desktop, url);
    EXPECT_EQ(traces.lines.size(), 1) << url.toStdString();
    EXPECT_TRUE(traces.AnyContains(QStringLiteral("refused"))) << url.toStdString();
  }
  EXPECT_TRUE(desktop.opened.empty());
}

TEST(ShowMessageBox, TheDesktopAnswersAndSeesTheRequest) {
  FakeDesktop desktop;
  desktop.boxAnswer = MessageBoxAnswer::Yes;
  MessageBoxRequest request;
  request.text = QStringLiteral("t");
  request.caption = QStringLiteral("c");
  request.buttons = MessageBoxButtons::YesNo;
  request.icon = MessageBoxIcon::Information;
  EXPECT_EQ(ShowMessageBox(desktop, request), MessageBoxAnswer::Yes);
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text, QStringLiteral("t"));
  EXPECT_EQ(desktop.boxes[0].caption, QStringLiteral("c"));
  EXPECT_EQ(desktop.boxes[0].buttons, MessageBoxButtons::YesNo);
  EXPECT_EQ(desktop.boxes[0].icon, MessageBoxIcon::Information);
}

TEST(NoticeBox, TheLaunchersOwnBoxesShareCaptionAndIcon) {
  QObject owner;
  // The caller chooses owner, text and buttons; caption and icon must stay the same for either set
  // of buttons.
  for (MessageBoxButtons buttons : {MessageBoxButtons::Ok, MessageBoxButtons::YesNo}) {
    const MessageBoxRequest box = NoticeBox(&owner, QStringLiteral("text"), buttons);
    EXPECT_EQ(box.owner, &owner);
    EXPECT_EQ(box.text, QStringLiteral("text"));
    EXPECT_EQ(box.caption, QStringLiteral("溫馨提示"));
    EXPECT_EQ(box.buttons, buttons);
    EXPECT_EQ(box.icon, MessageBoxIcon::Information);
  }
}

TEST(WhenNoQuestionOpen, WaitsUntilTheWaitingQuestionIsAnswered) {
  FakeDesktop desktop;
  desktop.boxAnswer = MessageBoxAnswer::No;
  QStringList order;
  // The fake calls this while the box is up, which is the moment when other code could ask for a
  // second dialog.
  desktop.onBox = [&](const MessageBoxRequest&) {
    EXPECT_TRUE(desktop.QuestionOpen());
    // A save dialog asked for while the close question waits.
    desktop.WhenNoQuestionOpen([&] { order << QStringLiteral("dialog"); });
    order << QStringLiteral("answered");
  };
  EXPECT_FALSE(desktop.QuestionOpen());
  MessageBoxRequest question;
  question.buttons = MessageBoxButtons::YesNo;
  EXPECT_EQ(ShowMessageBox(desktop, question), MessageBoxAnswer::No);
  EXPECT_FALSE(desktop.QuestionOpen());
  // "dialog" was queued first but runs second, and it has already run when ShowMessageBox returns.
  EXPECT_EQ(order, (QStringList{QStringLiteral("answered"), QStringLiteral("dialog")}));
  // With no question open, at once; a box that returns at once is no waiting question.
  desktop.onBox = [&](const MessageBoxRequest&) {
    EXPECT_FALSE(desktop.QuestionOpen());
    desktop.WhenNoQuestionOpen([&] { order << QStringLiteral("now"); });
  };
  // This box does not hold its caller until an answer comes, so it doesn't count as an open
  // question and the work inside it runs immediately.
  desktop.ShowBoxLater(question, {});
  EXPECT_EQ(order.last(), QStringLiteral("now"));
}

TEST(AskForText, APromptIsAWaitingBoxAndGivesWhatWasTyped) {
  FakeDesktop desktop;
  TextRequest prompt;
  prompt.defaultValue = QStringLiteral("d");
  QString typed = QStringLiteral("unchanged");
  // No answer is prepared yet, so the prompt counts as cancelled: the result is false and the
  // caller's string keeps its value, not even taking the default "d".
  EXPECT_FALSE(AskForText(desktop, prompt, typed));  // cancelled
  EXPECT_EQ(typed, QStringLiteral("unchanged"));
  desktop.promptAnswer = QStringLiteral("名字");
  QStringList order;
  // A prompt follows the same rule as a message box: the dialog asked for meanwhile waits until
  // the text has been given.
  desktop.onPrompt = [&](const TextRequest&) {
    EXPECT_TRUE(desktop.QuestionOpen());
    desktop.WhenNoQuestionOpen([&] { order << QStringLiteral("dialog"); });
    order << QStringLiteral("typed");
  };
  EXPECT_TRUE(AskForText(desktop, prompt, typed));
  EXPECT_EQ(typed, QStringLiteral("名字"));
  EXPECT_FALSE(desktop.QuestionOpen());
  EXPECT_EQ(order, (QStringList{QStringLiteral("typed"), QStringLiteral("dialog")}));
}

}  // namespace
