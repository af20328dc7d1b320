// What pages send over the bridge: any text is read without failing, and a
// call is taken only with op "call", a string name and an args array; the
// native handler then answers with a well-formed result.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "FuzzSupport.h"
#include "engine/BridgeProtocol.h"
#include "renderer/VexaCefRender.h"
#include "renderer/VexaCefV8Handler.h"

namespace {

// Builds JSON close to the shape of a call, so that inputs get past the JSON reader to the rules
// behind it. The root is always an object; op, name and args are each left out about one time in
// eight, which also covers calls with a missing field.
QString StructuredPayload(FuzzedDataProvider& p) {
  static const std::vector<QString> words = {QStringLiteral("call"),        QStringLiteral("context"),
                                             QStringLiteral("NativeLogin"), QStringLiteral("GetId"),
                                             QStringLiteral("string"),      QStringLiteral("number"),
                                             QStringLiteral("boolean"),     QStringLiteral("null"),
                                             QStringLiteral("undefined"),   QStringLiteral("object")};
  // The lambda gets itself as `self` because it cannot name itself while its type is still being
  // deduced. Past depth 2 just the five scalar cases remain, which ends the recursion: value(3) is
  // always a scalar, while value(1) may hold containers at depths 1 and 2 and scalars at 3.
  auto value = [&](int depth, auto& self) -> QJsonValue {
    switch (p.ConsumeIntegralInRange<int>(0, depth > 2 ? 4 : 6)) {
      case 0:
        return QJsonValue(fuzz::Text(p, words, 2));
      case 1:
        // NaN and infinity are written to JSON as null, so the payload can differ from what was
        // drawn here; the checks therefore work from the finished text.
        return QJsonValue(p.ConsumeFloatingPoint<double>());
      case 2:
        return QJsonValue(p.ConsumeBool());
      case 3:
        return QJsonValue(QJsonValue::Null);
      case 4:
        return QJsonValue(p.ConsumeIntegral<int>());
      case 5: {
        QJsonArray a;
        const int n = p.ConsumeIntegralInRange<int>(0, 4);
        for (int i = 0; i < n; ++i) a.append(self(depth + 1, self));
        return a;
      }
      default: {
        QJsonObject o;
        const int n = p.ConsumeIntegralInRange<int>(0, 3);
        for (int i = 0; i < n; ++i) {
          static const char* const keys[] = {"t", "v", "op", "name", "args"};
          // A repeated key replaces the earlier value, so the object may end up with fewer than n
          // members.
          o.insert(QLatin1String(keys[p.ConsumeIntegralInRange<int>(0, 4)]), self(depth + 1, self));
        }
        return o;
      }
    }
  };
  QJsonObject root;
  if (p.ConsumeIntegralInRange<int>(0, 7) != 0) root.insert(QStringLiteral("op"), value(3, value));
  if (p.ConsumeIntegralInRange<int>(0, 7) != 0) root.insert(QStringLiteral("name"), value(3, value));
  if (p.ConsumeIntegralInRange<int>(0, 7) != 0) {
    QJsonArray args;
    const int n = p.ConsumeIntegralInRange<int>(0, 4);
    for (int i = 0; i < n; ++i) {
      QJsonObject a;
      if (p.ConsumeBool()) a.insert(QStringLiteral("t"), value(3, value));
      if (p.ConsumeBool()) a.insert(QStringLiteral("v"), value(3, value));
      // About one entry in eight is an arbitrary value instead of a t/v object, and the same odds
      // below replace the whole args array.
      args.append(p.ConsumeIntegralInRange<int>(0, 7) ? QJsonValue(a) : value(1, value));
    }
    root.insert(QStringLiteral("args"),
                p.ConsumeIntegralInRange<int>(0, 7) ? QJsonValue(args) : value(1, value));
  }
  return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

// The type an argument must be read as: the tag counts only when the value agrees with it.
// {"t":"number","v":5} is a Double, {"t":"number","v":"5"} falls through to Object, and
// {"t":"null","v":5} is Null since v is not looked at. An entry that is no object reads as an
// empty one and so also ends as Object.
ScriptValue::Type ExpectedType(const QJsonValue& a) {
  const QJsonObject o = a.toObject();
  const QString t = o.value(QLatin1String("t")).toString();
  const QJsonValue v = o.value(QLatin1String("v"));
  if (t == QLatin1String("string") && v.isString()) return ScriptValue::Type::String;
  if (t == QLatin1String("number") && v.isDouble()) return ScriptValue::Type::Double;
  if (t == QLatin1String("boolean") && v.isBool()) return ScriptValue::Type::Bool;
  if (t == QLatin1String("null")) return ScriptValue::Type::Null;
  if (t == QLatin1String("undefined")) return ScriptValue::Type::Undefined;
  return ScriptValue::Type::Object;
}

}  // namespace

// libFuzzer calls this once before the first input, so the silent sink holds for the whole run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceTraces();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider p(data, size);
  // Raw text mostly, so the JSON reader itself meets every byte.
  const QString payload = p.ConsumeIntegralInRange<int>(0, 3) != 0
                              ? QString::fromUtf8(p.ConsumeRemainingBytesAsString())
                              : StructuredPayload(p);
  const BridgeCall call = ParseBridgeCall(payload);
  const std::string detail = "payload " + fuzz::Show(payload);

  // Parsed again from the decoded text, not the raw bytes: invalid UTF-8 was already replaced when
  // `payload` was made, and both readers must judge the same text.
  const QJsonDocument doc = QJsonDocument::fromJson(payload.toUtf8());
  const QJsonObject o = doc.object();
  const QJsonValue op = o.value(QLatin1String("op"));
  const QJsonValue name = o.value(QLatin1String("name"));
  const QJsonValue args = o.value(QLatin1String("args"));
  // The limit counts UTF-16 units and is inclusive. Text that is no object gives undefined fields
  // above, so those reads need no guard of their own.
  const bool isObject = payload.size() <= kMaxBridgePayload && doc.isObject();
  const bool wantsCall =
      isObject && op == QJsonValue(QStringLiteral("call")) && name.isString() && args.isArray();
  const bool wantsContext = isObject && op == QJsonValue(QStringLiteral("context"));
  // Comparing the two truth values catches both a call wrongly taken and a call wrongly refused.
  FUZZ_CHECK((call.op == BridgeCall::Op::Call) == wantsCall, detail);
  FUZZ_CHECK((call.op == BridgeCall::Op::Context) == wantsContext, detail);
  if (call.op != BridgeCall::Op::Call) {
    FUZZ_CHECK(call.name.isEmpty() && call.args.isEmpty(), detail);
    return 0;
  }
  FUZZ_CHECK(call.name == name.toString(), detail);
  const QJsonArray array = args.toArray();
  // Must come before the loop, which indexes call.args by the array's positions.
  FUZZ_CHECK(call.args.size() == array.size(), detail);
  for (qsizetype i = 0; i < array.size(); ++i) {
    const ScriptValue& v = call.args[i];
    FUZZ_CHECK(v.type == ExpectedType(array[i]), detail + " arg " + std::to_string(i));
    if (v.type == ScriptValue::Type::String)
      FUZZ_CHECK(v.string == array[i].toObject().value(QLatin1String("v")).toString(), detail);
    else
      FUZZ_CHECK(v.string.isEmpty(), detail);
  }

  // The native side: NativeLogin and GetId are answered, nothing else.
  fuzz::WindowRecorder platform;
  // A fresh recorder for each input, so `sent` holds just this call's messages.
  auto browser = std::make_shared<fuzz::RecordingBrowser>();
  VexaCefV8Handler handler(std::make_shared<VexaCefRender>(&platform));
  QVariant retval;
  const bool handled = handler.Execute(browser, call.name, call.args, retval);
  const bool login = call.name == QLatin1String("NativeLogin");
  // GetId is answered only without arguments, while NativeLogin is answered with any number of
  // them.
  const bool getId = call.name == QLatin1String("GetId") && call.args.isEmpty();
  FUZZ_CHECK(handled == (login || getId), detail);
  if (login) {
    // Exactly two arguments return 0 and send one message; any other count is still handled but
    // returns 1 and sends nothing.
    const bool two = call.args.size() == 2;
    FUZZ_CHECK(retval == QVariant(two ? 0 : 1), detail);
    FUZZ_CHECK(browser->sent.size() == (two ? 1u : 0u), detail);
    if (two) {
      const ProcessMessage& m = browser->sent.front().message;
      FUZZ_CHECK(browser->sent.front().target == ProcessId::Browser, detail);
      // The arguments need not be strings: the message carries each one's StringValueOf form, in
      // the order given.
      FUZZ_CHECK(MessageNameIs(m, "login_msg") && m.GetSize() == 2, detail);
      FUZZ_CHECK(
          m.GetString(0) == StringValueOf(call.args[0]) && m.GetString(1) == StringValueOf(call.args[1]),
          detail);
    }
  } else {
    FUZZ_CHECK(browser->sent.empty(), detail);
  }
  // The answer goes back to the page as JSON it can read.
  const QJsonDocument answer = QJsonDocument::fromJson(EncodeBridgeResult(handled, retval).toUtf8());
  FUZZ_CHECK(answer.isObject() && answer.object().value(QLatin1String("handled")).toBool() == handled,
             detail);
  // JSON does not keep the QVariant's exact type, so a match as variant or as text will do. The
  // text form helps only when the value is a JSON string, as toString on a JSON number gives an
  // empty text.
  if (handled)
    FUZZ_CHECK(answer.object().value(QLatin1String("value")).toVariant() == retval ||
                   answer.object().value(QLatin1String("value")).toString() == retval.toString(),
               detail);
  return 0;
}
