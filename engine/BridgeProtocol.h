#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "engine/Runtime.h"

// What a page's bridge script sends: {"op":"context"} when a script context
// is made, {"op":"call","name":N,"args":[{"t":type,"v":value},...]} for a call.
struct BridgeCall {
  enum class Op { Invalid, Context, Call };
  Op op = Op::Invalid;
  QString name;
  QList<ScriptValue> args;
};

inline constexpr qsizetype kMaxBridgePayload = 1 << 20;

BridgeCall ParseBridgeCall(const QString& payload);

// {"handled":true,"value":V} or {"handled":false}.
QString EncodeBridgeResult(bool handled, const QVariant& value);

// The script run in every frame: in a document of one of `hosts` it
// installs NativeLogin and then runs the extension source with its native
// GetId supplied. The host test only spares other documents functions that
// would be refused anyway; the native side decides from the engine's origin.
// The token tells a bridge call from a page's own prompt; it stays inside
// the script, which keeps what it calls from before any page script ran.
QString BridgeScriptSource(const QString& token, const QString& extensionSource, const QStringList& hosts);
