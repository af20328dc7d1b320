/*
 * Stores a message's arguments by index, with SetSize fixing how many there are. The setters
 * ignore an index outside that range instead of growing the list, so SetSize must come first.
 */
#include "engine/ProcessMessage.h"

#include <cstring>

// A negative size empties the list. New places hold no value and read as an empty string or zero
// until set.
void ProcessMessage::SetSize(qsizetype size) { m_args.resize(size < 0 ? 0 : size); }

void ProcessMessage::SetString(qsizetype index, const QString& value) {
  if (index >= 0 && index < m_args.size()) m_args[index] = QVariant(value);
}

void ProcessMessage::SetInt(qsizetype index, int value) {
  if (index >= 0 && index < m_args.size()) m_args[index] = QVariant(value);
}

QString ProcessMessage::GetString(qsizetype index) const {
  if (index < 0 || index >= m_args.size()) return QString();
  const QVariant& v = m_args.at(index);
  // The stored type must match exactly: the string "5" read as an int gives 0, not 5.
  return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

int ProcessMessage::GetInt(qsizetype index) const {
  if (index < 0 || index >= m_args.size()) return 0;
  const QVariant& v = m_args.at(index);
  return v.typeId() == QMetaType::Int ? v.toInt() : 0;
}

bool ProcessMessage::IsInt(qsizetype index) const {
  return index >= 0 && index < m_args.size() && m_args.at(index).typeId() == QMetaType::Int;
}

bool MessageNameIs(const ProcessMessage& message, const char* name) {
  const QByteArray utf8 = message.GetName().toUtf8();
  const size_t len = std::strlen(name);
  return static_cast<size_t>(utf8.size()) == len && std::memcmp(utf8.constData(), name, len) == 0;
}
