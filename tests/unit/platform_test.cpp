#include "platform/Platform.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "qt_print.h"

namespace {

TEST(OpenInUserBrowser, HandsWebAddressesOverUnchangedWithTheirVerb) {
  PlatformRecorder platform;
  TraceCapture traces;
  OpenInUserBrowser(QStringLiteral("https://h.test/a%20b?q=1"), OpenVerb::Open);
  OpenInUserBrowser(QStringLiteral("http://h.test/"), OpenVerb::Default);
  ASSERT_EQ(platform.opened.size(), 2u);
  EXPECT_EQ(platform.opened[0].url, QStringLiteral("https://h.test/a%20b?q=1"));
  EXPECT_EQ(platform.opened[0].verb, OpenVerb::Open);
  EXPECT_EQ(platform.opened[1].url, QStringLiteral("http://h.test/"));
  EXPECT_EQ(platform.opened[1].verb, OpenVerb::Default);
  EXPECT_TRUE(traces.lines.isEmpty());
}

TEST(OpenInUserBrowser, RefusesOtherAddressesWithATrace) {
  PlatformRecorder platform;
  for (const QString& url :
       {QStringLiteral("file:///etc/passwd"), QStringLiteral("javascript:x"), QString()}) {
    TraceCapture traces;
    OpenInUserBrowser(url, OpenVerb::Default);
    EXPECT_EQ(traces.lines.size(), 1) << url.toStdString();
    EXPECT_TRUE(traces.AnyContains(QStringLiteral("refused"))) << url.toStdString();
  }
  EXPECT_TRUE(platform.opened.empty());
}

TEST(OpenInUserBrowser, WithoutAHookNothingHappens) {
  PlatformRecorder platform;
  Platform().openExternal = nullptr;
  OpenInUserBrowser(QStringLiteral("https://h.test/"), OpenVerb::Open);
  EXPECT_TRUE(platform.opened.empty());
}

TEST(ShowMessageBox, HookAnswersAndSeesTheRequest) {
  PlatformRecorder platform;
  platform.boxAnswer = MessageBoxAnswer::Yes;
  MessageBoxRequest request;
  request.text = QStringLiteral("t");
  request.caption = QStringLiteral("c");
  request.buttons = MessageBoxButtons::YesNo;
  request.icon = MessageBoxIcon::Information;
  EXPECT_EQ(ShowMessageBox(request), MessageBoxAnswer::Yes);
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, QStringLiteral("t"));
  EXPECT_EQ(platform.boxes[0].caption, QStringLiteral("c"));
  EXPECT_EQ(platform.boxes[0].buttons, MessageBoxButtons::YesNo);
  EXPECT_EQ(platform.boxes[0].icon, MessageBoxIcon::Information);
}

TEST(ShowMessageBox, WithoutAHookAQuestionIsAnsweredNo) {
  PlatformRecorder platform;
  Platform().messageBox = nullptr;
  MessageBoxRequest question;
  question.buttons = MessageBoxButtons::YesNo;
  // No means "do not close / do not delete": the safe answer when nobody can be asked.
  EXPECT_EQ(ShowMessageBox(question), MessageBoxAnswer::No);
  EXPECT_EQ(ShowMessageBox(MessageBoxRequest{}), MessageBoxAnswer::Ok);
}

TEST(WhenNoQuestionOpen, WaitsUntilTheWaitingQuestionIsAnswered) {
  PlatformHooks saved = Platform();
  QStringList order;
  Platform().messageBox = [&](const MessageBoxRequest&) {
    EXPECT_TRUE(QuestionOpen());
    // A save dialog asked for while the close question waits.
    WhenNoQuestionOpen([&] { order << QStringLiteral("dialog"); });
    order << QStringLiteral("answered");
    return MessageBoxAnswer::No;
  };
  EXPECT_FALSE(QuestionOpen());
  MessageBoxRequest question;
  question.buttons = MessageBoxButtons::YesNo;
  EXPECT_EQ(ShowMessageBox(question), MessageBoxAnswer::No);
  EXPECT_FALSE(QuestionOpen());
  EXPECT_EQ(order, (QStringList{QStringLiteral("answered"), QStringLiteral("dialog")}));
  // With no question open, at once; a box that returns at once is no waiting question.
  Platform().messageBox = nullptr;
  Platform().messageBoxLater = [&](const MessageBoxRequest&, MessageBoxDone) {
    EXPECT_FALSE(QuestionOpen());
    WhenNoQuestionOpen([&] { order << QStringLiteral("now"); });
  };
  ShowMessageBoxLater(question, {});
  EXPECT_EQ(order.last(), QStringLiteral("now"));
  Platform() = saved;
}

TEST(ShowMessageBoxLater, WithoutItsOwnHookTheWaitingBoxAnswers) {
  PlatformHooks saved = Platform();
  Platform().messageBoxLater = nullptr;
  Platform().messageBox = [](const MessageBoxRequest&) { return MessageBoxAnswer::Yes; };
  MessageBoxAnswer got = MessageBoxAnswer::Ok;
  MessageBoxRequest question;
  question.buttons = MessageBoxButtons::YesNo;
  ShowMessageBoxLater(question, [&](MessageBoxAnswer a) { got = a; });
  EXPECT_EQ(got, MessageBoxAnswer::Yes);
  ShowMessageBoxLater(question, {});  // no one to tell: fine
  Platform() = saved;
}

}  // namespace
