/*
 * Checks the text protocol between page script and native code: how a JSON payload from a page
 * becomes a BridgeCall, how a call's result is encoded as JSON, and what script is put into a page
 * to make such calls. The tests share no fixture and no state; they call the protocol's free
 * functions with literal input, so they can run in any order. Parsing gets most of the attention,
 * because a page can write what it likes into a payload. A rejected payload has to come back as
 * Op::Invalid with nothing filled in.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "engine/BridgeProtocol.h"
#include "qt_print.h"
#include "renderer/VexaCefRender.h"

namespace {

using Type = ScriptValue::Type;

TEST(BridgeProtocol, ContextAndCallPayloads) {
  EXPECT_EQ(ParseBridgeCall(QStringLiteral(R"({"op":"context"})")).op, BridgeCall::Op::Context);

  // Two raw literals form one JSON text. An object and a function both arrive as Type::Object:
  // their content is not sent, only the fact that something was there.
  const BridgeCall call = ParseBridgeCall(QStringLiteral(
      R"({"op":"call","name":"NativeLogin","args":[{"t":"string","v":"用户"},{"t":"number","v":1.5},)"
      R"({"t":"boolean","v":true},{"t":"null"},{"t":"undefined"},{"t":"object"},{"t":"function"}]})"));
  ASSERT_EQ(call.op, BridgeCall::Op::Call);
  EXPECT_EQ(call.name, QStringLiteral("NativeLogin"));
  ASSERT_EQ(call.args.size(), 7);
  EXPECT_EQ(call.args[0].type, Type::String);
  EXPECT_EQ(call.args[0].string, QStringLiteral("用户"));
  EXPECT_EQ(call.args[1].type, Type::Double);
  EXPECT_EQ(call.args[1].number, 1.5);
  EXPECT_EQ(call.args[2].type, Type::Bool);
  EXPECT_TRUE(call.args[2].boolean);
  EXPECT_EQ(call.args[3].type, Type::Null);
  EXPECT_EQ(call.args[4].type, Type::Undefined);
  EXPECT_EQ(call.args[5].type, Type::Object);
  EXPECT_EQ(call.args[6].type, Type::Object);

  // An empty argument list is a complete call; leaving "args" out is not, as the malformed
  // payloads below show.
  const BridgeCall none = ParseBridgeCall(QStringLiteral(R"({"op":"call","name":"GetId","args":[]})"));
  EXPECT_EQ(none.op, BridgeCall::Op::Call);
  EXPECT_TRUE(none.args.isEmpty());
}

TEST(BridgeProtocol, ValuesWhoseTagDoesNotMatchTheirJsonTypeAreNoStrings) {
  // A page may write anything into the prompt; a mislabelled value must not pass as a string.
  const BridgeCall call = ParseBridgeCall(
      QStringLiteral(R"({"op":"call","name":"NativeLogin","args":[{"t":"string","v":5},{"t":"string"},)"
                     R"({"t":"number","v":"5"},{"t":"boolean","v":1},"bare",7,null,{"v":"x"}]})"));
  ASSERT_EQ(call.op, BridgeCall::Op::Call);
  // Bad entries keep their place in the list. Dropping them would shift later arguments into the
  // wrong position.
  ASSERT_EQ(call.args.size(), 8);
  for (const ScriptValue& v : call.args) {
    EXPECT_NE(v.type, Type::String);
    EXPECT_TRUE(v.string.isEmpty());
  }
}

TEST(BridgeProtocol, MalformedPayloadsAreInvalid) {
  // Some of these are nearly right: "Context" fails because the op is compared with its case, and
  // the payload with trailing text fails although the object before it is whole.
  const std::vector<QString> payloads = {
      QString(),
      QStringLiteral("not json"),
      QStringLiteral("[]"),
      QStringLiteral(R"("context")"),
      QStringLiteral(R"({"op":"Context"})"),
      QStringLiteral(R"({"op":"call"})"),
      QStringLiteral(R"({"op":"call","name":"GetId"})"),
      QStringLiteral(R"({"op":"call","args":[]})"),
      QStringLiteral(R"({"op":"call","name":7,"args":[]})"),
      QStringLiteral(R"({"op":"call","name":"GetId","args":{}})"),
      QStringLiteral(R"({"op":"call","name":"GetId","args":[]} trailing)"),
      QStringLiteral(R"({"name":"GetId","args":[]})"),
  };
  for (const QString& p : payloads) {
    // The name may be readable, as in the payload with "GetId" but no args, yet the invalid call
    // must not carry it on.
    const BridgeCall call = ParseBridgeCall(p);
    EXPECT_EQ(call.op, BridgeCall::Op::Invalid) << p.toStdString();
    EXPECT_TRUE(call.name.isEmpty()) << p.toStdString();
    EXPECT_TRUE(call.args.isEmpty()) << p.toStdString();
  }
}

TEST(BridgeProtocol, OversizedPayloadIsRefusedUnread) {
  // The parser ignores the unknown key "pad", so its value can stretch the payload to a chosen
  // length without changing the call.
  const QString head = QStringLiteral(R"({"op":"call","name":"GetId","args":[],"pad":")");
  const QString tail = QStringLiteral("\"}");
  const QString fits = head + QString(kMaxBridgePayload - head.size() - tail.size(), QLatin1Char('x')) + tail;
  // The limit is inclusive and counted in QString characters: exactly kMaxBridgePayload still
  // parses, one more does not.
  ASSERT_EQ(fits.size(), kMaxBridgePayload);
  EXPECT_EQ(ParseBridgeCall(fits).op, BridgeCall::Op::Call);
  const QString over =
      head + QString(kMaxBridgePayload - head.size() - tail.size() + 1, QLatin1Char('x')) + tail;
  EXPECT_EQ(ParseBridgeCall(over).op, BridgeCall::Op::Invalid);
}

TEST(BridgeProtocol, ResultEncoding) {
  struct Case {
    bool handled;
    QVariant value;
    const char* json;
  };
  const std::vector<Case> cases = {
      {false, QVariant(), R"({"handled":false})"},
      {false, QVariant(1), R"({"handled":false})"},  // a declined call carries no value
      {true, QVariant(0), R"({"handled":true,"value":0})"},
      {true, QVariant(1), R"({"handled":true,"value":1})"},
      {true, QVariant(QStringLiteral("asdasd")), R"({"handled":true,"value":"asdasd"})"},
      {true, QVariant(), R"({"handled":true})"},
  };
  for (const Case& c : cases) {
    // Both sides are compared as parsed documents, so key order and spacing in the encoded text do
    // not matter.
    const QJsonDocument got = QJsonDocument::fromJson(EncodeBridgeResult(c.handled, c.value).toUtf8());
    EXPECT_EQ(got, QJsonDocument::fromJson(QByteArray(c.json))) << c.json;
  }
}

TEST(BridgeProtocol, ScriptEmbedsTheTokenAsAStringLiteralAndReplacesTheNativeDeclaration) {
  // The token holds a quote, a backslash and a line break, each of which would end or alter a
  // script literal if copied in unescaped.
  const QString token = QStringLiteral("tok\"en\\</script>\n");
  const QString source = BridgeScriptSource(token, kAppExtensionSource, {QStringLiteral("Web.A.test")});
  // The token only ever appears escaped, so it cannot end the literal early.
  EXPECT_FALSE(source.contains(token));
  EXPECT_TRUE(source.contains(QStringLiteral(R"("tok\"en\\</script>\n")")));
  EXPECT_FALSE(source.contains(QStringLiteral("native function")));
  EXPECT_TRUE(source.contains(QStringLiteral("\"NativeLogin\"")));
  EXPECT_TRUE(source.contains(QStringLiteral("app.GetId = function()")));
  // The bridge is installed before the extension runs.
  EXPECT_LT(source.indexOf(QStringLiteral("\"NativeLogin\"")), source.indexOf(QStringLiteral("var app;")));
  // Both only for a document of the given hosts, compared in lower case.
  EXPECT_TRUE(source.startsWith(QStringLiteral("if ((function () { try { return [\"web.a.test\"].indexOf(")));
  // indexOf gives -1 for missing text, which would pass as the smaller side; the contains and
  // startsWith checks above rule that out.
  EXPECT_LT(source.indexOf(QStringLiteral("[\"web.a.test\"]")), source.indexOf(QStringLiteral("ask(token")));
}

}  // namespace
