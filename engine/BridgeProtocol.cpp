#include "engine/BridgeProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "engine/ScriptText.h"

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
  // Everything a call uses is taken while the document is created, before
  // any page script runs: a page (or a frame of another site, which may
  // reach this one while web security is off) that later replaces prompt,
  // JSON or a prototype's method or getter sees nothing of a call. Objects
  // that are serialised have no prototype, so no toJSON or getter of the
  // page is consulted; the argument list is read from its own properties.
  // Strict code keeps a running call's arguments from other scripts.
  const QString call = QStringLiteral(
                           "var ask = window.prompt, stringify = JSON.stringify, parse = JSON.parse,"
                           " create = Object.create, define = Object.defineProperty,"
                           " noPrototype = Object.setPrototypeOf, token = %1;\n"
                           "function call(name, args) {"
                           " var list = noPrototype([], null), message = create(null);"
                           " for (var i = 0; i < args.length; i++) {"
                           " var v = args[i], k = v === null ? \"null\" : typeof v, item = create(null);"
                           " item.t = k;"
                           " if (k === \"string\" || k === \"number\" || k === \"boolean\") item.v = v;"
                           " list[i] = item; }"
                           " message.op = \"call\"; message.name = name; message.args = list;"
                           " var r = ask(token, stringify(message));"
                           " if (r === null) return undefined;"
                           " try { r = parse(r); } catch (e) { return undefined; }"
                           " return r !== null && r.handled === true ? r.value : undefined; }\n")
                           .arg(JsString(token));
  // The extension's native declaration becomes a function over the bridge.
  QString extension = extensionSource;
  extension.replace(QStringLiteral("native function GetId();"),
                    QStringLiteral("function GetId() { return call(\"GetId\", arguments); }"));
  QJsonArray hostList;
  for (const QString& h : hosts) hostList.append(h.toLower());
  const QString hostsLiteral = QString::fromUtf8(QJsonDocument(hostList).toJson(QJsonDocument::Compact));
  // The document's origin, not location: an about:blank frame has its creator's.
  // NativeLogin can be neither replaced nor redefined, so no page script
  // wraps it to read what it is given. `app` stays the page's to reuse, as a
  // global of that name often is: its GetId is given nothing.
  return QStringLiteral(
             "if ((function () { try { return %1.indexOf(new URL(self.origin).hostname) >= 0; }"
             " catch (e) { return false; } })()) {\n"
             "(function () {\n\"use strict\";\n")
             .arg(hostsLiteral) +
         call +
         QStringLiteral(
             "ask(token, stringify({op: \"context\"}));\n"
             "define(window, \"NativeLogin\", {enumerable: true,"
             " value: function NativeLogin() { return call(\"NativeLogin\", arguments); }});\n") +
         extension + QStringLiteral("\nwindow.app = app;\n})();\n}");
}
