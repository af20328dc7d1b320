/*
 * Calls the page-side handler the way a script would and checks the return value, the answer in
 * retval, the traces, the message boxes and what reaches the browser. The return value says
 * whether the call was recognised, while retval carries the answer, so a NativeLogin with the
 * wrong number of arguments still returns true and answers 1. A full login goes through a fixed
 * order: entry trace, user trace, box, message to the browser process, then the answer 0.
 */
#include <gtest/gtest.h>

#include "fakes.h"
#include "qt_print.h"
#include "renderer/VexaCefRender.h"
#include "renderer/VexaCefV8Handler.h"

namespace {

// A script value is tagged: the type tells which field counts. This helper and the ones below set
// the type together with its matching field.
ScriptValue Str(const QString& s) {
  ScriptValue v;
  v.type = ScriptValue::Type::String;
  v.string = s;
  return v;
}

ScriptValue Num(double n) {
  ScriptValue v;
  v.type = ScriptValue::Type::Double;
  v.number = n;
  return v;
}

ScriptValue Bool(bool b) {
  ScriptValue v;
  v.type = ScriptValue::Type::Bool;
  v.boolean = b;
  return v;
}

ScriptValue Null() {
  ScriptValue v;
  v.type = ScriptValue::Type::Null;
  return v;
}

// Each test gets a new fixture, so boxes, traces and login attempts do not carry over. The desktop
// is declared before the owner that is given its address, and so is destroyed after the fixture's
// own references to that owner.
class V8HandlerTest : public testing::Test {
 protected:
  // Reads the browser member at the time of the call, so a test can put another page there between
  // calls.
  bool Execute(const QString& name, const QList<ScriptValue>& args) {
    return handler.Execute(browser, name, args, retval);
  }

  FakeDesktop desktop;
  std::shared_ptr<VexaCefRender> owner = std::make_shared<VexaCefRender>(&desktop);
  VexaCefV8Handler handler{owner};
  std::shared_ptr<FakeBrowser> browser = MakeFakeBrowser(1);
  // Starts with a marker value, so a handler that writes an answer can be told from one that
  // leaves it alone.
  QVariant retval = QVariant(QStringLiteral("untouched"));
  TraceCapture traces;
};

TEST_F(V8HandlerTest, NativeLoginWithoutExactlyTwoArgumentsAnswersOne) {
  const std::vector<QList<ScriptValue>> argLists = {
      {},
      {Str(QStringLiteral("a"))},
      {Str(QStringLiteral("a")), Str(QStringLiteral("b")), Str(QStringLiteral("c"))}};
  for (const QList<ScriptValue>& args : argLists) {
    SCOPED_TRACE(args.size());
    traces.lines.clear();
    // Cleared in each round, so an answer of 1 left from the round before cannot pass for a new
    // one.
    retval = QVariant();
    EXPECT_TRUE(Execute(QStringLiteral("NativeLogin"), args));
    EXPECT_EQ(retval, QVariant(1));
    EXPECT_EQ(traces.lines, QStringList{kV8EntryTrace});
  }
  EXPECT_TRUE(desktop.boxes.empty());
  EXPECT_TRUE(browser->Untouched());
}

TEST_F(V8HandlerTest, NativeLoginShowsTheBoxThenSendsTheMessageAndAnswersZero) {
  // Proves that the callback ran: without it, the expectations inside would be skipped unnoticed
  // if no box were shown.
  bool checkedAtBox = false;
  desktop.onBox = [&](const MessageBoxRequest&) {
    // The call waits on the box: neither the message nor the answer yet.
    EXPECT_EQ(retval, QVariant(QStringLiteral("untouched")));
    EXPECT_TRUE(browser->sent.empty());
    checkedAtBox = true;
  };
  EXPECT_TRUE(Execute(QStringLiteral("NativeLogin"),
                      {Str(QStringLiteral("玩家 1")), Str(QStringLiteral("p@ss w0rd"))}));
  EXPECT_TRUE(checkedAtBox);
  EXPECT_EQ(retval, QVariant(0));

  const QString text = QStringLiteral("user - 玩家 1\r\n");
  EXPECT_EQ(traces.lines, (QStringList{kV8EntryTrace, text}));
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].caption, QStringLiteral("ssss"));
  EXPECT_EQ(desktop.boxes[0].text, text);
  EXPECT_EQ(desktop.boxes[0].buttons, MessageBoxButtons::Ok);
  EXPECT_EQ(desktop.boxes[0].owner, nullptr);

  ASSERT_EQ(browser->sent.size(), 1u);
  EXPECT_EQ(browser->sent[0].target, ProcessId::Browser);
  const ProcessMessage& m = browser->sent[0].message;
  EXPECT_EQ(m.GetName(), QStringLiteral("login_msg"));
  EXPECT_EQ(m.GetSize(), 2);
  EXPECT_EQ(m.GetString(0), QStringLiteral("玩家 1"));
  EXPECT_EQ(m.GetString(1), QStringLiteral("p@ss w0rd"));

  // The user name may be traced but the password may not; it belongs only in the message.
  for (const QString& line : traces.lines) EXPECT_FALSE(line.contains(QStringLiteral("p@ss")));
}

// Only the number of arguments decides whether a login goes ahead. An argument that is not a
// string is sent as an empty one, so a number and a bool still give a message with two entries and
// the answer 0.
TEST_F(V8HandlerTest, NativeLoginTakesAnyArgumentTypes) {
  struct Case {
    QList<ScriptValue> args;
    QString user;
    QString password;
  };
  const std::vector<Case> cases = {
      {{Num(1), Bool(true)}, QString(), QString()},
      {{Str(QStringLiteral("u")), Null()}, QStringLiteral("u"), QString()},
      {{ScriptValue(), Str(QStringLiteral("p"))}, QString(), QStringLiteral("p")},
      {{Str(QString()), Str(QString())}, QString(), QString()},
  };
  WindowHandle page = 10;
  for (const Case& c : cases) {
    // A page of its own each: one page gets only a few tries in a row.
    browser = MakeFakeBrowser(++page);
    EXPECT_TRUE(Execute(QStringLiteral("NativeLogin"), c.args));
    EXPECT_EQ(retval, QVariant(0));
    ASSERT_EQ(browser->sent.size(), 1u);
    EXPECT_EQ(browser->sent[0].message.GetSize(), 2);
    EXPECT_EQ(browser->sent[0].message.GetString(0), c.user);
    EXPECT_EQ(browser->sent[0].message.GetString(1), c.password);
  }
  // The desktop is shared by the rows, so its boxes add up to one for each.
  EXPECT_EQ(desktop.boxes.size(), cases.size());
}

// The box text is bounded: 7 characters of prefix, 246 of the name and 2 of line end make 255. Of
// the 400 letters, 154 are missing from the box but not from the message.
TEST_F(V8HandlerTest, NativeLoginWithALongUserNameKeepsTheLineEnd) {
  const QString user(400, QLatin1Char('u'));
  EXPECT_TRUE(Execute(QStringLiteral("NativeLogin"), {Str(user), Str(QStringLiteral("pw"))}));
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text.size(), 255);
  EXPECT_TRUE(desktop.boxes[0].text.endsWith(QStringLiteral("\r\n")));
  // The message itself carries the whole name.
  ASSERT_EQ(browser->sent.size(), 1u);
  EXPECT_EQ(browser->sent[0].message.GetString(0), user);
}

// With no page to send to, the box is still shown and the answer is still 0.
TEST_F(V8HandlerTest, NativeLoginWithoutABrowserStillAnswers) {
  QVariant r;
  EXPECT_TRUE(handler.Execute(nullptr, QStringLiteral("NativeLogin"),
                              {Str(QStringLiteral("u")), Str(QStringLiteral("p"))}, r));
  EXPECT_EQ(r, QVariant(0));
  EXPECT_EQ(desktop.boxes.size(), 1u);
}

TEST_F(V8HandlerTest, GetIdWithoutArgumentsAnswersAndAlerts) {
  EXPECT_TRUE(Execute(QStringLiteral("GetId"), {}));
  EXPECT_EQ(retval, QVariant(QStringLiteral("asdasd")));
  EXPECT_EQ(traces.lines,
            (QStringList{kV8EntryTrace, QStringLiteral("askdhjakshdkjahskjdhakjshdkjahsdkjah")}));
  EXPECT_EQ(browser->scripts, QStringList{QStringLiteral("alert('Hello, I came from native world.')")});
  EXPECT_TRUE(desktop.boxes.empty());

  // Without a browser there is nowhere to run the alert, but the id is still returned.
  QVariant r;
  EXPECT_TRUE(handler.Execute(nullptr, QStringLiteral("GetId"), {}, r));
  EXPECT_EQ(r, QVariant(QStringLiteral("asdasd")));
}

TEST_F(V8HandlerTest, OtherCallsAreDeclinedUntouched) {
  struct Case {
    QString name;
    QList<ScriptValue> args;
  };
  // Names must match exactly, including case and a trailing space, and GetId is taken only with an
  // empty argument list. Even a default-made value counts as an argument.
  const std::vector<Case> cases = {
      {QStringLiteral("GetId"), {Num(0)}},
      {QStringLiteral("GetId"), {ScriptValue()}},
      {QStringLiteral("getid"), {}},
      {QStringLiteral("GetID"), {}},
      {QStringLiteral("nativelogin"), {Str(QStringLiteral("u")), Str(QStringLiteral("p"))}},
      {QStringLiteral("NativeLogin "), {Str(QStringLiteral("u")), Str(QStringLiteral("p"))}},
      {QString(), {}},
      {QStringLiteral("alert"), {Str(QStringLiteral("x"))}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    traces.lines.clear();
    EXPECT_FALSE(Execute(c.name, c.args));
    // The marker is not set again between rows, so an answer written by one row would fail the
    // later ones too.
    EXPECT_EQ(retval, QVariant(QStringLiteral("untouched")));
    // The entry trace is written before the name is judged, so a declined call leaves it as well.
    EXPECT_EQ(traces.lines, QStringList{kV8EntryTrace});
  }
  EXPECT_TRUE(desktop.boxes.empty());
  EXPECT_TRUE(browser->Untouched());
}

TEST(V8HandlerTexts, EntryTraceText) {
  EXPECT_EQ(kV8EntryTrace, QStringLiteral("CCorvanClientDlg") + QString(33, QLatin1Char('-')) +
                               QStringLiteral("CCorvanClientDlg-\n"));
}

}  // namespace
