#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// A named message with an argument list, between the page side and the
// browser side. Reading a missing or wrongly typed argument gives an empty
// string or zero, never a failure.
class ProcessMessage {
 public:
  ProcessMessage() = default;
  explicit ProcessMessage(QString name) : m_name(std::move(name)) {}

  const QString& GetName() const { return m_name; }
  qsizetype GetSize() const { return m_args.size(); }
  void SetSize(qsizetype size);
  void SetString(qsizetype index, const QString& value);
  void SetInt(qsizetype index, int value);
  QString GetString(qsizetype index) const;
  int GetInt(qsizetype index) const;
  bool IsInt(qsizetype index) const;

 private:
  QString m_name;
  QList<QVariant> m_args;
};

// Exact name match, as the receivers compare names: UTF-8 length, then bytes.
bool MessageNameIs(const ProcessMessage& message, const char* name);
