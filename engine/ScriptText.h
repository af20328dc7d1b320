#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

// `s` as a JavaScript string literal, quotes included: nothing in it can end
// the literal early.
inline QString JsString(const QString& s) {
  return QString::fromUtf8(QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}
