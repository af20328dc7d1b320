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

}  // namespace
