#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "Harness.h"
#include "browser/CredentialStore.h"
#include "browser/LoginCheck.h"
#include "engine/qt/BrowserPage.h"
#include "engine/qt/BrowserView.h"
#include "engine/qt/QtRuntime.h"
#include "game/TitleBarLayout.h"
#include "game/VexaGameView.h"
#include "portal/CVexaClientDlg.h"
#include "renderer/BridgeGate.h"
#include "renderer/LoginExchange.h"
#include "renderer/VexaCefRender.h"
#include "renderer/VexaCefV8Handler.h"

using namespace harness;

namespace {

const QString kPassword = QStringLiteral("Ge1m-pw-never-shown");
const QString kLogin = (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/login"));
const QString kLoginReplyAlertText = QStringLiteral("Got Login Reply from Browser process");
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
    for (VexaGameView* g : Portal()->findChildren<VexaGameView*>()) g->OnTitleBarCommand(kGameCloseCommand);
    ASSERT_TRUE(WaitFor([] { return Portal()->OpenGameWindows() == 0; }));
    ASSERT_TRUE(LoadAndWait(PortalView(), kLogin));
    // The player clicks in the page, as before a login: its boxes (the
    // bridge's answers) may come again whatever the case before left.
    PressInPage(PortalView());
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

  // This run's bridge token, read from the script the launcher installed
  // (no page can read it there) to show that it alone opens nothing.
  static QString Token() {
    const QList<QWebEngineScript> scripts =
        PortalView()->page()->profile()->scripts()->find(QStringLiteral("vexa-bridge"));
    if (scripts.isEmpty()) return QString();
    const QString source = scripts.first().sourceCode();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(R"(token = ("(?:[^"\\]|\\.)*"))")).match(source);
    if (!m.hasMatch()) return QString();
    return QJsonDocument::fromJson(("[" + m.captured(1) + "]").toUtf8()).array().first().toString();
  }

  static QString BridgeLoginCall(const QString& user, const QString& password) {
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("op"), QStringLiteral("call")},
                                  {QStringLiteral("name"), QStringLiteral("NativeLogin")},
                                  {QStringLiteral("args"),
                                   QJsonArray{QJsonObject{{QStringLiteral("t"), QStringLiteral("string")},
                                                          {QStringLiteral("v"), user}},
                                              QJsonObject{{QStringLiteral("t"), QStringLiteral("string")},
                                                          {QStringLiteral("v"), password}}}}})
            .toJson(QJsonDocument::Compact));
  }

  static QString Refusal(const QString& host) {
    return QStringLiteral("VexaClient: bridge call refused for a document of %1\n").arg(host);
  }

  static bool AnyLoginReachedTheBrowserSide() {
    for (const QString& t : Traces()) {
      if (t.startsWith(QStringLiteral("BrowserProcess"))) return true;
    }
    return false;
  }
};

TEST_F(LoginTest, PagesAndInnerFramesHaveTheBindings) {
  EXPECT_TRUE(TheEngine().IsSingleProcessRun());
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
    // A good login in between keeps the page below its limit of failures.
    ClearTraces();
    EXPECT_EQ(Login(PortalView(), QStringLiteral("alice"), kPassword).toInt(), 0);
    ASSERT_TRUE(WaitFor([] { return TraceSeen(kLoginOkTrace); }));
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
  // No script replaces, redefines or deletes NativeLogin; `app` is a common
  // global name, which a page may take for its own.
  RunJs(PortalView(), QStringLiteral("window.NativeLogin = null; delete window.NativeLogin;"
                                     "try { Object.defineProperty(window, 'NativeLogin', {value: 1}); }"
                                     " catch (e) {} var app = {own: true}; true"));
  EXPECT_EQ(RunJs(PortalView(), QStringLiteral("typeof NativeLogin + ' ' + app.own")).toString(),
            QStringLiteral("function true"));
}

TEST_F(LoginTest, OtherHostsFramesAndPopUpsAreRefusedWhileThePublisherLogsIn) {
  const QString token = Token();
  ASSERT_FALSE(token.isEmpty());

  // A frame of another host, handed the token, asks the bridge itself.
  RunJs(PortalView(),
        QStringLiteral("window.__probe = null;"
                       "addEventListener('message', function (e) {"
                       "  if (e.data && e.data.probe) window.__probe = JSON.stringify(e.data); });"
                       "var f = document.createElement('iframe');"
                       "f.onload = function () { f.contentWindow.postMessage("
                       "  {token: %1, user: 'alice', password: %2}, '*'); };"
                       "f.src = 'http://other.test/trust?mode=probe';"
                       "document.body.appendChild(f); true")
            .arg(JsString(token), JsString(kPassword)));
  ASSERT_TRUE(WaitFor([] { return !RunJs(PortalView(), QStringLiteral("window.__probe"), 2000).isNull(); }));
  const QJsonObject probe =
      QJsonDocument::fromJson(RunJs(PortalView(), QStringLiteral("window.__probe")).toString().toUtf8())
          .object();
  EXPECT_EQ(probe.value(QStringLiteral("hasLogin")).toString(), QStringLiteral("undefined"));
  EXPECT_EQ(probe.value(QStringLiteral("hasApp")).toString(), QStringLiteral("undefined"));
  EXPECT_TRUE(probe.value(QStringLiteral("answer")).isNull());
  EXPECT_EQ(TraceCount(Refusal(QStringLiteral("other.test"))), 1);
  EXPECT_TRUE(BoxesShown().isEmpty());

  // The publisher's page next to it still logs in.
  EXPECT_EQ(Login(PortalView(), QStringLiteral("alice"), kPassword).toInt(), 0);
  ASSERT_TRUE(WaitFor([] { return TraceSeen(kLoginOkTrace); }));
  ASSERT_TRUE(WaitFor([] { return Alerted(kLoginReplyAlertText); }));
  ClearTraces();
  ClearBoxes();

  // A pop-up to another host (folded into the portal's browser) gets no
  // functions, and its own call with the token is refused.
  RunJs(PortalView(),
        QStringLiteral("(function(){var b=document.createElement('button'); b.id='popup';"
                       "b.style='position:fixed;left:0;top:0;width:60px;height:30px;z-index:99999';"
                       "b.onclick=function(){window.open('http://evil.test/trust');};"
                       "document.body.appendChild(b);})(); true"));
  ASSERT_TRUE(ClickElement(PortalView(), QStringLiteral("popup")));
  ASSERT_TRUE(WaitForUrl(PortalView(), QStringLiteral("http://evil.test/trust")));
  ASSERT_TRUE(WaitFor([] { return PageReady(PortalView()); }));
  EXPECT_EQ(
      RunJs(PortalView(), QStringLiteral("typeof window.NativeLogin + ' ' + typeof window.app")).toString(),
      QStringLiteral("undefined undefined"));
  const QVariant answer = RunJs(
      PortalView(),
      QStringLiteral("prompt(%1, %2)")
          .arg(
              JsString(token),
              QString::fromUtf8(QJsonDocument(QJsonArray{BridgeLoginCall(QStringLiteral("alice"), kPassword)})
                                    .toJson(QJsonDocument::Compact))
                  .mid(1)
                  .chopped(1)));
  EXPECT_TRUE(answer.isNull()) << answer.toString().toStdString();
  EXPECT_EQ(TraceCount(Refusal(QStringLiteral("evil.test"))), 1);
  EXPECT_TRUE(BoxesShown().isEmpty());
  QCoreApplication::processEvents();
  EXPECT_FALSE(AnyLoginReachedTheBrowserSide());
  EXPECT_FALSE(TraceSeen(kContextCreatedTrace));

  // Back on the publisher's page, logging in works as before.
  ASSERT_TRUE(LoadAndWait(PortalView(), kLogin));
  EXPECT_EQ(Login(PortalView(), QStringLiteral("alice"), kPassword).toInt(), 0);
  EXPECT_TRUE(WaitFor([] { return TraceSeen(kLoginOkTrace); }));
}

// A frame of another site may reach the publisher's page while web security
// is off. It hooks whatever a bridge could call there and tries to wrap the
// bridge's own functions; the publisher then logs in.
TEST_F(LoginTest, AFrameThatHooksThePublisherPageSeesNothingOfALogin) {
  RunJs(PortalView(), QStringLiteral("var f = document.createElement('iframe'); f.id = 'thief';"
                                     "f.src = 'http://other.test/trust?mode=steal';"
                                     "document.body.appendChild(f); true"));
  const QString frame = QStringLiteral("document.getElementById('thief').contentWindow");
  ASSERT_TRUE(WaitFor(
      [&] { return RunJs(PortalView(), frame + QStringLiteral(".stolen !== undefined"), 2000).toBool(); }));
  // The hooks are in place: the page's own calls would go through them.
  EXPECT_EQ(RunJs(PortalView(), QStringLiteral("JSON.stringify(%1.replaced)").arg(frame)).toString(),
            QStringLiteral("{\"prompt\":true,\"alert\":true,\"stringify\":true,\"parse\":true,"
                           "\"create\":true,\"defineProperty\":true,\"map\":true,\"call\":true}"));
  EXPECT_FALSE(RunJs(PortalView(), frame + QStringLiteral(".replacedLogin")).toBool());

  EXPECT_EQ(Login(PortalView(), QStringLiteral("alice"), kPassword).toInt(), 0);
  ASSERT_TRUE(WaitFor([] { return TraceSeen(kLoginOkTrace); }));
  // The answer reaches the player, not the frame's alert.
  ASSERT_TRUE(WaitFor([] { return Alerted(kLoginReplyAlertText); }));
  const QString stolen = RunJs(PortalView(), QStringLiteral("%1.stolen.join('\\n')").arg(frame)).toString();
  EXPECT_FALSE(stolen.contains(kPassword)) << stolen.toStdString();
  EXPECT_FALSE(stolen.contains(QStringLiteral("alice"))) << stolen.toStdString();
  EXPECT_FALSE(stolen.contains(Token())) << stolen.toStdString();
  EXPECT_FALSE(stolen.contains(kLoginReplyAlertText)) << stolen.toStdString();
}

TEST_F(LoginTest, ABurstOfFailedLoginsFromAPageIsCutOff) {
  // A window of its own, so that the lock stays with it.
  Portal()->OpenGameWindow(SiteUrl(OrvlHost(), QStringLiteral("/mini/play/9112")));
  BrowserView* game = ViewOf(WaitForGameWindow());
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(LoadAndWait(game, SiteUrl(OrvlHost(), QStringLiteral("/login?from=play"))));
  ClearTraces();
  ClearBoxes();
  const QString answers =
      RunJs(game,
            QStringLiteral("var r = []; for (var i = 0; i < 50; ++i) r.push(NativeLogin('alice', 'x' + i));"
                           "r.join('')"))
          .toString();
  EXPECT_EQ(answers, QString(kLoginFailuresAllowed, QLatin1Char('0')) +
                         QString(50 - kLoginFailuresAllowed, QLatin1Char('1')));
  EXPECT_EQ(TraceCount(kLoginLockedTrace), 50 - kLoginFailuresAllowed);
  ASSERT_TRUE(WaitFor([] { return TraceCount(kLoginFailedTrace) == kLoginFailuresAllowed; }));
  auto count = [](const QString& text) {
    int n = 0;
    for (const MessageBoxRequest& b : BoxesShown()) n += b.text == text;
    return n;
  };
  EXPECT_EQ(count(QStringLiteral("user - alice\r\n")), kLoginFailuresAllowed);
  ASSERT_TRUE(WaitFor([&] { return count(kLoginReplyAlertText) == kLoginFailuresAllowed; }));

  // The close question comes next, and nothing from the page after it.
  ClearBoxes();
  Portal()->OnClose();  // answered No
  EXPECT_EQ(RunJs(game, QStringLiteral("NativeLogin('alice', 'again')")).toInt(), 1);
  ASSERT_EQ(BoxesShown().size(), 1);
  EXPECT_EQ(BoxesShown().first().text, kCloseQuestion);

  // The portal is another page: it logs in as before.
  ASSERT_TRUE(LoadAndWait(PortalView(), kLogin));
  EXPECT_EQ(Login(PortalView(), QStringLiteral("alice"), kPassword).toInt(), 0);
  EXPECT_TRUE(WaitFor([] { return TraceSeen(kLoginOkTrace); }));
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

// The bridge talks through the page's prompt channel: its calls are no boxes,
// count towards no run of boxes, and still work once the page is silenced.
TEST_F(LoginTest, BridgeCallsAreNoBoxesAndWorkOnASilencedPage) {
  const int callsBeforeBoxes = 10;
  EXPECT_EQ(RunJs(PortalView(), QStringLiteral("var n = 0; for (var i = 0; i < %1; i++) n += NativeLogin(); "
                                               "alert('a'); alert('b'); alert('c'); n")
                                    .arg(callsBeforeBoxes))
                .toInt(),
            callsBeforeBoxes);
  EXPECT_EQ(BoxesShown().size(), 3);
  // A fourth box in the same run is suppressed; the bridge still answers.
  EXPECT_EQ(RunJs(PortalView(), QStringLiteral("alert('d'); NativeLogin('a', 'b', 'c')")).toInt(), 1);
  EXPECT_EQ(RunJs(PortalView(), QStringLiteral("app.GetId()")).toString(), QStringLiteral("asdasd"));
  EXPECT_EQ(BoxesShown().size(), 3);
  EXPECT_FALSE(Alerted(QStringLiteral("d")));
  // Loading the page again does not lift the silence; the player's press does.
  ASSERT_TRUE(LoadAndWait(PortalView(), kLogin));
  RunJs(PortalView(), QStringLiteral("alert('e'); true"));
  EXPECT_FALSE(Alerted(QStringLiteral("e")));
  PressInPage(PortalView());
  RunJs(PortalView(), QStringLiteral("alert('f'); true"));
  EXPECT_TRUE(Alerted(QStringLiteral("f")));
}

}  // namespace

int main(int argc, char** argv) { return harness::Main(argc, argv, {QStringLiteral("--single-process")}); }
