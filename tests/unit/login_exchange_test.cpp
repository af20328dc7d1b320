/*
 * Runs the login exchange between the page side and the browser side on fake browsers.
 * SendLoginMessage posts login_msg with user and password, HandleLoginMessage checks them against
 * the account store and answers login_reply with a status, and HandleLoginReply traces the outcome
 * and raises an alert in the page. Status 0 means accepted and any other value means refused. The
 * fixture shares one stored account among its tests, while each test gets its own trace capture.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "browser/CredentialStore.h"
#include "browser/LoginCheck.h"
#include "fakes.h"
#include "qt_print.h"
#include "renderer/LoginExchange.h"

namespace {

ProcessMessage LoginMessage(const QString& name, const QString& user, const QString& password) {
  ProcessMessage m(name);
  m.SetSize(2);
  m.SetString(0, user);
  m.SetString(1, password);
  return m;
}

ProcessMessage Reply(const QString& name, int status) {
  ProcessMessage m(name);
  m.SetSize(1);
  m.SetInt(0, status);
  return m;
}

// One known account in a private config folder, made once: hashing is slow on purpose.
class LoginExchangeTest : public testing::Test {
 protected:
  // Runs once before the first test of the suite. The variable must point at the temporary folder
  // before DefaultPath is asked for, or the account would be written to another configuration.
  static void SetUpTestSuite() {
    s_config = std::make_unique<QTemporaryDir>();
    ScopedEnv env("XDG_CONFIG_HOME", s_config->path());
    QString error;
    s_accountMade = CredentialStore::AddAccount(CredentialStore::DefaultPath(), QStringLiteral("player"),
                                                QStringLiteral("s3cret-pw"), &error);
  }
  // Destroying the QTemporaryDir deletes the folder with its account file, so this has to wait
  // until the last test has finished.
  static void TearDownTestSuite() { s_config.reset(); }
  // A fatal failure here keeps the test body from running, so a store that could not be written
  // shows up as such and not as a row of refused logins.
  void SetUp() override { ASSERT_TRUE(s_accountMade); }

  // The status the browser side answers for one login_msg.
  int StatusFor(const ProcessMessage& message) {
    auto browser = MakeFakeBrowser(9);
    EXPECT_TRUE(HandleLoginMessage(browser, message));
    EXPECT_EQ(browser->sent.size(), 1u);
    // The fallback avoids indexing an empty list after the size check has failed; it is not 0, so
    // it can't pass for an accepted login.
    return browser->sent.empty() ? -999 : browser->sent[0].message.GetInt(0);
  }

  static inline std::unique_ptr<QTemporaryDir> s_config;
  static inline bool s_accountMade = false;
  // googletest builds a new fixture object for each test, so the variable is set again every time.
  // It reads s_config, which SetUpTestSuite has filled by then.
  ScopedEnv env{"XDG_CONFIG_HOME", s_config->path()};
  TraceCapture traces;
};

TEST_F(LoginExchangeTest, PageSideSendsBothStringsToTheBrowserSide) {
  auto browser = MakeFakeBrowser(1);
  SendLoginMessage(browser, QStringLiteral("player"), QStringLiteral("s3cret-pw"));
  SendLoginMessage(browser, QString(), QString());
  // Without a browser there is nowhere to send; the call must simply return, which is why two
  // messages are expected below after three calls.
  SendLoginMessage(nullptr, QStringLiteral("x"), QStringLiteral("y"));
  ASSERT_EQ(browser->sent.size(), 2u);
  for (const FakeBrowser::Sent& s : browser->sent) {
    EXPECT_EQ(s.target, ProcessId::Browser);
    EXPECT_EQ(s.message.GetName(), QStringLiteral("login_msg"));
    EXPECT_EQ(s.message.GetSize(), 2);
  }
  EXPECT_EQ(browser->sent[0].message.GetString(0), QStringLiteral("player"));
  EXPECT_EQ(browser->sent[0].message.GetString(1), QStringLiteral("s3cret-pw"));
  // Empty strings still travel as two arguments: the page side does not judge the input and leaves
  // the refusal to the browser side.
  EXPECT_EQ(browser->sent[1].message.GetString(0), QString());
  EXPECT_EQ(browser->sent[1].message.GetString(1), QString());
  EXPECT_TRUE(traces.lines.isEmpty());
}

TEST_F(LoginExchangeTest, BrowserSideAnswersWithTheCheckResult) {
  struct Case {
    QString user;
    QString password;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {QStringLiteral("player"), QStringLiteral("s3cret-pw"), true},
      {QStringLiteral("player"), QStringLiteral("wrong-pw"), false},
      {QStringLiteral("nobody"), QStringLiteral("s3cret-pw"), false},
      {QString(), QString(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user.toStdString() + " / " + c.password.toStdString());
    // The capture belongs to the whole test, so it is emptied for each case to let the exact
    // comparison below see one line.
    traces.lines.clear();
    auto browser = MakeFakeBrowser(2);
    EXPECT_TRUE(HandleLoginMessage(browser, LoginMessage(QStringLiteral("login_msg"), c.user, c.password)));
    ASSERT_EQ(browser->sent.size(), 1u);
    EXPECT_EQ(browser->sent[0].target, ProcessId::Renderer);
    EXPECT_EQ(browser->sent[0].message.GetName(), QStringLiteral("login_reply"));
    EXPECT_EQ(browser->sent[0].message.GetSize(), 1);
    // Compares acceptance and not the number, since a refusal may carry any status but 0.
    EXPECT_EQ(browser->sent[0].message.GetInt(0) == 0, c.accepted);
    // The exact match also proves that the password is not traced, whether the login succeeds or
    // fails.
    EXPECT_EQ(traces.lines,
              QStringList{QStringLiteral("BrowserProcess, user - ") + c.user + QStringLiteral("\r\n")});
  }
  for (const QString& line : traces.lines) EXPECT_FALSE(line.contains(QStringLiteral("pw")));
  EXPECT_EQ(CheckLogin(QStringLiteral("player"), QStringLiteral("s3cret-pw")), 0);
  // The password differs in case alone, so the comparison has to be case-sensitive.
  EXPECT_NE(CheckLogin(QStringLiteral("player"), QStringLiteral("s3cret-PW")), 0);
}

TEST_F(LoginExchangeTest, MalformedLoginMessagesAreReadAsEmptyAndRefused) {
  ProcessMessage noArgs(QStringLiteral("login_msg"));
  ProcessMessage oneArg(QStringLiteral("login_msg"));
  oneArg.SetSize(1);
  oneArg.SetString(0, QStringLiteral("player"));
  ProcessMessage ints(QStringLiteral("login_msg"));
  // Right count but wrong type: the integers must not be turned into a user name and a password.
  ints.SetSize(2);
  ints.SetInt(0, 1);
  ints.SetInt(1, 2);
  ProcessMessage extra =
      LoginMessage(QStringLiteral("login_msg"), QStringLiteral("player"), QStringLiteral("s3cret-pw"));
  extra.SetSize(3);  // a trailing argument is not read
  // StatusFor also expects exactly one reply, so a malformed message must still be answered or the
  // page would be left waiting.
  EXPECT_NE(StatusFor(noArgs), 0);
  EXPECT_NE(StatusFor(oneArg), 0);
  EXPECT_NE(StatusFor(ints), 0);
  EXPECT_EQ(StatusFor(extra), 0);
}

TEST_F(LoginExchangeTest, OtherNamesAreDeclinedOnBothSides) {
  auto browser = MakeFakeBrowser(3);
  // Names match exactly, including case and surrounding spaces. False means the message is not for
  // this handler, and login_reply is declined here just as login_msg is declined by the reply
  // handler.
  for (const char* name : {"Login_msg", "LOGIN_MSG", "login_msg ", " login_msg", "login_reply", ""}) {
    EXPECT_FALSE(HandleLoginMessage(browser, LoginMessage(QString::fromUtf8(name), QStringLiteral("player"),
                                                          QStringLiteral("s3cret-pw"))))
        << name;
  }
  for (const char* name : {"Login_reply", "login_reply ", "login_msg", "login_replies", ""}) {
    EXPECT_FALSE(HandleLoginReply(browser, Reply(QString::fromUtf8(name), 0))) << name;
  }
  EXPECT_TRUE(browser->Untouched());
  EXPECT_TRUE(traces.lines.isEmpty());
}

// The full line would be 23 characters of prefix, 300 of name and 2 of line end, 325 in all. It is
// cut to 255 in front of the line end, which leaves room for 230 characters of the name.
TEST_F(LoginExchangeTest, LongUserNameTraceKeepsItsLineEnd) {
  const QString user(300, QLatin1Char('n'));
  StatusFor(LoginMessage(QStringLiteral("login_msg"), user, QStringLiteral("pw")));
  ASSERT_EQ(traces.lines.size(), 1);
  EXPECT_EQ(traces.lines[0].size(), 255);
  EXPECT_TRUE(traces.lines[0].endsWith(QStringLiteral("\r\n")));
}

TEST_F(LoginExchangeTest, WithoutABrowserTheMessageIsStillHandled) {
  // True says the message was recognised, even though no answer can be sent.
  EXPECT_TRUE(
      HandleLoginMessage(nullptr, LoginMessage(QStringLiteral("login_msg"), QStringLiteral("u"), QString())));
  EXPECT_TRUE(HandleLoginReply(nullptr, Reply(QStringLiteral("login_reply"), 1)));
  EXPECT_EQ(traces.lines.last(), kLoginFailedTrace);
}

TEST_F(LoginExchangeTest, ReplyTracesTheOutcomeAndAlwaysAlerts) {
  struct Case {
    ProcessMessage reply;
    QString trace;
  };
  // Status 0 means accepted, so a missing status or the string "0" must not be read as the integer
  // 0. Both replies are expected to end as a failed login.
  ProcessMessage empty(QStringLiteral("login_reply"));
  ProcessMessage text(QStringLiteral("login_reply"));
  text.SetSize(1);
  text.SetString(0, QStringLiteral("0"));
  const std::vector<Case> cases = {
      {Reply(QStringLiteral("login_reply"), 0), QStringLiteral("Renderer process, login ok\r\n")},
      {Reply(QStringLiteral("login_reply"), 1), QStringLiteral("Renderer process, login failed\r\n")},
      {Reply(QStringLiteral("login_reply"), -1), QStringLiteral("Renderer process, login failed\r\n")},
      {Reply(QStringLiteral("login_reply"), 42), QStringLiteral("Renderer process, login failed\r\n")},
      // A reply without an integer status is no acceptance.
      {empty, QStringLiteral("Renderer process, login failed\r\n")},
      {text, QStringLiteral("Renderer process, login failed\r\n")},
  };
  for (const Case& c : cases) {
    traces.lines.clear();
    auto browser = MakeFakeBrowser(4);
    EXPECT_TRUE(HandleLoginReply(browser, c.reply));
    EXPECT_EQ(traces.lines, QStringList{c.trace});
    // The alert text is the same for every status; only the trace tells success from failure.
    EXPECT_EQ(browser->scripts, QStringList{QStringLiteral("alert('Got Login Reply from Browser process')")});
    EXPECT_TRUE(browser->sent.empty());
  }
}

TEST_F(LoginExchangeTest, OneLoginEndToEnd) {
  auto page = MakeFakeBrowser(5);     // the page side's view of the browser
  auto browser = MakeFakeBrowser(5);  // the browser side's view of the same browser
  // The test plays the transport: it takes the message recorded on one side and hands it to the
  // other, so names, argument order and types have to agree between sender and receiver.
  SendLoginMessage(page, QStringLiteral("player"), QStringLiteral("s3cret-pw"));
  ASSERT_EQ(page->sent.size(), 1u);
  EXPECT_TRUE(HandleLoginMessage(browser, page->sent[0].message));
  ASSERT_EQ(browser->sent.size(), 1u);
  EXPECT_TRUE(HandleLoginReply(page, browser->sent[0].message));
  // Both sides run in this one process and write to the same capture, so the order of the lines
  // shows the order of the steps.
  EXPECT_EQ(traces.lines, (QStringList{QStringLiteral("BrowserProcess, user - player\r\n"), kLoginOkTrace}));
  EXPECT_EQ(page->scripts.size(), 1);
  for (const QString& line : traces.lines) EXPECT_FALSE(line.contains(QStringLiteral("s3cret")));
}

}  // namespace
