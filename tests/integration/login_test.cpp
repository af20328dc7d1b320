#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>

#include "Harness.h"
#include "engine/qt/QtBrowser.h"
#include "engine/qt/QtRuntime.h"
#include "game/VexaGameView.h"
#include "portal/CVexaClientDlg.h"
#include "renderer/CredentialStore.h"
#include "renderer/LoginExchange.h"
#include "renderer/VexaCefRender.h"
#include "renderer/VexaCefV8Handler.h"

using namespace harness;

namespace {

const QString kPassword = QStringLiteral("Ge1m-pw-never-shown");
const QString kLogin = (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/login"));
const QString kGameLogin =
    (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/mini/play/9112?v=2&page=login"));

bool Alerted(const QString& text) {
  for (const MessageBoxRequest& b : BoxesShown()) {
    if (b.text == text) return true;
  }
  return false;
}

class LoginTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One renderer, started once, before any page script ran.
    EXPECT_EQ(TraceCount(kWebKitInitializedTrace), 1);
    QString error;
    ASSERT_TRUE(CredentialStore::AddAccount(CredentialStore::DefaultPath(), QStringLiteral("alice"),
                                            kPassword, &error))
        << error.toStdString();
  }

  void SetUp() override {
    for (VexaGameView* g : Portal()->findChildren<VexaGameView*>()) g->OnTitleBarCommand(20001);
    ASSERT_TRUE(WaitFor([] { return VexaGameView::LiveCount() == 0; }));
    ASSERT_TRUE(LoadAndWait(PortalView(), kLogin));
    ClearTraces();
    ClearBoxes();
  }

  void TearDown() override {
    // No trace line and no box ever shows the password.
    for (const QString& t : Traces()) EXPECT_FALSE(t.contains(kPassword)) << t.toStdString();
    for (const MessageBoxRequest& b : BoxesShown()) EXPECT_FALSE(b.text.contains(kPassword));
  }

  // One login from `frame` ("" = the main frame, else a script expression
  // for another window); returns what NativeLogin answered.
  QVariant Login(BrowserView* view, const QString& user, const QString& password,
                 const QString& frame = QStringLiteral("window")) {
    return RunJs(view,
                 QStringLiteral("%1.NativeLogin(%2, %3)").arg(frame, JsString(user), JsString(password)));
  }

  static QString JsString(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }
};

TEST_F(LoginTest, PagesAndInnerFramesHaveTheBindings) {
  EXPECT_TRUE(IsSingleProcessRun());
  EXPECT_EQ(RunJs(PortalView(), QStringLiteral("typeof window.NativeLogin")).toString(),
            QStringLiteral("function"));
  EXPECT_EQ(RunJs(PortalView(), QStringLiteral("typeof app.GetId")).toString(), QStringLiteral("function"));
  EXPECT_EQ(
      RunJs(PortalView(), QStringLiteral("typeof document.getElementById('inner').contentWindow.NativeLogin"))
          .toString(),
      QStringLiteral("function"));
  // Each navigation makes new script contexts: page and inner frame.
  ClearTraces();
  ASSERT_TRUE(LoadAndWait(PortalView(), kLogin));
  ASSERT_TRUE(WaitFor([] { return TraceCount(kContextCreatedTrace) >= 2; }));
}

TEST_F(LoginTest, StoredAccountIsAcceptedAfterTheBox) {
  const QVariant answer = Login(PortalView(), QStringLiteral("alice"), kPassword);
  EXPECT_EQ(answer.toInt(), 0);
  ASSERT_GE(BoxesShown().size(), 1);
  const MessageBoxRequest box = BoxesShown().first();
  EXPECT_EQ(box.caption, QStringLiteral("ssss"));
  EXPECT_EQ(box.text, QStringLiteral("user - alice\r\n"));
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_EQ(box.buttons, MessageBoxButtons::Ok);
  ASSERT_TRUE(WaitFor([] { return TraceSeen(kLoginOkTrace); }));
  EXPECT_TRUE(TraceSeen(QStringLiteral("user - alice\r\n")));
  EXPECT_TRUE(TraceSeen(QStringLiteral("BrowserProcess, user - alice\r\n")));
  EXPECT_TRUE(WaitFor([] { return Alerted(QStringLiteral("Got Login Reply from Browser process")); }));
  // The reply comes after the call that caused it.
  const QStringList t = Traces();
  EXPECT_LT(t.indexOf(QStringLiteral("user - alice\r\n")),
            t.indexOf(QStringLiteral("BrowserProcess, user - alice\r\n")));
}

TEST_F(LoginTest, WrongPasswordAndUnknownUserAreRefused) {
  struct Case {
    QString user, password;
  };
  const Case cases[] = {{QStringLiteral("alice"), QStringLiteral("wrong")},
                        {QStringLiteral("mallory"), kPassword},
                        {QString(), QString()}};
  for (const Case& c : cases) {
    ClearTraces();
    EXPECT_EQ(Login(PortalView(), c.user, c.password).toInt(), 0);
    ASSERT_TRUE(WaitFor([] { return TraceSeen(kLoginFailedTrace); })) << c.user.toStdString();
    EXPECT_FALSE(TraceSeen(kLoginOkTrace));
  }
}

TEST_F(LoginTest, InnerFrameLoginAlertsInTheMainFrame) {
  EXPECT_EQ(Login(PortalView(), QStringLiteral("alice"), kPassword,
                  QStringLiteral("document.getElementById('inner').contentWindow"))
                .toInt(),
            0);
  ASSERT_TRUE(WaitFor([] { return TraceSeen(kLoginOkTrace); }));
  EXPECT_TRUE(WaitFor([] { return Alerted(QStringLiteral("Got Login Reply from Browser process")); }));
}

TEST_F(LoginTest, GameWindowAnswersThroughItsOwnBrowser) {
  Portal()->OpenGameWindow((QStringLiteral("http://") + OrvlHost() + QStringLiteral("/mini/play/9112")));
  BrowserView* game = ViewOf(WaitForGameWindow());
  ASSERT_NE(game, nullptr);
  // The login page under an address with "play" stays in the game window.
  ASSERT_TRUE(
      LoadAndWait(game, (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/login?from=play"))));
  ClearTraces();
  EXPECT_EQ(Login(game, QStringLiteral("alice"), kPassword).toInt(), 0);
  ASSERT_TRUE(WaitFor([] { return TraceSeen(kLoginOkTrace); }));
  EXPECT_TRUE(TraceSeen(QStringLiteral("BrowserProcess, user - alice\r\n")));
}

TEST_F(LoginTest, WrongArgumentCountsAnswerOneAndSendNothing) {
  EXPECT_EQ(RunJs(PortalView(), QStringLiteral("NativeLogin()")).toInt(), 1);
  EXPECT_EQ(RunJs(PortalView(), QStringLiteral("NativeLogin('a')")).toInt(), 1);
  EXPECT_EQ(RunJs(PortalView(), QStringLiteral("NativeLogin('a', 'b', 'c')")).toInt(), 1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(BoxesShown().isEmpty());
  EXPECT_EQ(TraceCount(kV8EntryTrace), 3);
  for (const QString& t : Traces()) EXPECT_FALSE(t.startsWith(QStringLiteral("BrowserProcess")));
}

TEST_F(LoginTest, GetIdAnswersAndAlertsInTheMainFrame) {
  EXPECT_EQ(RunJs(PortalView(), QStringLiteral("app.GetId()")).toString(), QStringLiteral("asdasd"));
  EXPECT_TRUE(TraceSeen(kGetIdTrace));
  EXPECT_TRUE(WaitFor([] { return Alerted(QStringLiteral("Hello, I came from native world.")); }));
  // The wrapper calls the native function without arguments.
  EXPECT_EQ(RunJs(PortalView(), QStringLiteral("app.GetId(0)")).toString(), QStringLiteral("asdasd"));
  // A page may drop the function; it returns with the next script context.
  RunJs(PortalView(), QStringLiteral("window.NativeLogin = null; true"));
  EXPECT_EQ(RunJs(PortalView(), QStringLiteral("window.NativeLogin === null")).toBool(), true);
}

TEST_F(LoginTest, AccountFileHoldsNoPassword) {
  QFile f(CredentialStore::DefaultPath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_FALSE(f.readAll().contains(kPassword.toUtf8()));
  EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
  // Nor does anything the engine wrote under the home folder.
  QDirIterator it(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    if (file.size() > (64 << 20) || !file.open(QIODevice::ReadOnly)) continue;
    EXPECT_FALSE(file.readAll().contains(kPassword.toUtf8())) << file.fileName().toStdString();
  }
}

}  // namespace

int main(int argc, char** argv) { return harness::Main(argc, argv, {QStringLiteral("--single-process")}); }
