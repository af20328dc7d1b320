#include "engine/BridgeProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

ScriptValue DecodeValue(const QJsonValue& v) {
  ScriptValue out;
  const QJsonObject o = v.toObject();
  const QString t = o.value(QLatin1String("t")).toString();
  const QJsonValue value = o.value(QLatin1String("v"));
  if (t == QLatin1String("string") && value.isString()) {
    out.type = ScriptValue::Type::String;
    out.string = value.toString();
  } else if (t == QLatin1String("number") && value.isDouble()) {
    out.number = value.toDouble();
    out.type = ScriptValue::Type::Double;
  } else if (t == QLatin1String("boolean") && value.isBool()) {
    out.type = ScriptValue::Type::Bool;
    out.boolean = value.toBool();
  } else if (t == QLatin1String("null")) {
    out.type = ScriptValue::Type::Null;
  } else if (t == QLatin1String("undefined")) {
    out.type = ScriptValue::Type::Undefined;
  } else {
    out.type = ScriptValue::Type::Object;
  }
  return out;
}

QString JsString(const QString& s) {
  return QString::fromUtf8(QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

}  // namespace

BridgeCall ParseBridgeCall(const QString& payload) {
  BridgeCall call;
  if (payload.size() > kMaxBridgePayload) return call;
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(payload.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return call;
  const QJsonObject o = doc.object();
  const QString op = o.value(QLatin1String("op")).toString();
  if (op == QLatin1String("context")) {
    call.op = BridgeCall::Op::Context;
    return call;
  }
  if (op != QLatin1String("call")) return call;
  const QJsonValue name = o.value(QLatin1String("name"));
  const QJsonValue args = o.value(QLatin1String("args"));
  if (!name.isString() || !args.isArray()) return call;
  call.name = name.toString();
  for (const QJsonValue& a : args.toArray()) call.args.push_back(DecodeValue(a));
  call.op = BridgeCall::Op::Call;
  return call;
}

QString EncodeBridgeResult(bool handled, const QVariant& value) {
  QJsonObject o;
  o.insert(QStringLiteral("handled"), handled);
  if (handled && value.isValid()) o.insert(QStringLiteral("value"), QJsonValue::fromVariant(value));
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QString BridgeScriptSource(const QString& token, const QString& extensionSource, const QStringList& hosts) {
  const QString t = JsString(token);
  const QString ask = QStringLiteral(
                          "function (name, args) {"
                          " var r = prompt(%1, JSON.stringify({op: \"call\", name: name,"
                          " args: Array.prototype.map.call(args, function (v) {"
                          " var k = v === null ? \"null\" : typeof v;"
                          " return (k === \"string\" || k === \"number\" || k === \"boolean\") ? {t: k, v: "
                          "v} : {t: k}; })}));"
                          " if (r === null) return undefined;"
                          " try { r = JSON.parse(r); } catch (e) { return undefined; }"
                          " return r.handled ? r.value : undefined; }")
                          .arg(t);
  // The extension's native declaration becomes a function over the bridge.
  QString extension = extensionSource;
  extension.replace(QStringLiteral("native function GetId();"),
                    QStringLiteral("function GetId() { return (%1)(\"GetId\", arguments); }").arg(ask));
  QJsonArray hostList;
  for (const QString& h : hosts) hostList.append(h.toLower());
  const QString hostsLiteral = QString::fromUtf8(QJsonDocument(hostList).toJson(QJsonDocument::Compact));
  // The document's origin, not location: an about:blank frame has its creator's.
  return QStringLiteral(
             "if ((function () { try { return %3.indexOf(new URL(self.origin).hostname) >= 0; }"
             " catch (e) { return false; } })()) {\n"
             "(function () {"
             " var call = %1;"
             " prompt(%2, JSON.stringify({op: \"context\"}));"
             " window.NativeLogin = function NativeLogin() { return call(\"NativeLogin\", arguments); };"
             "})();\n")
             .arg(ask, t, hostsLiteral) +
         extension + QStringLiteral("\n}\n");
}
