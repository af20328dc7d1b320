#pragma once

#include <QSet>
#include <QtGlobal>

// Which key releases a browser hands to its page: only those of keys it saw
// go down. The Enter that closes a dialog is released over the window behind
// it; that page never saw the key go down and must not see it come up.
class KeyPairing {
 public:
  // A key by its scan code; by its toolkit code when there is none (keys
  // made up by programs).
  static quint64 KeyOf(quint32 nativeScanCode, int key);

  void Pressed(quint64 key);
  // True when the release belongs to a press seen here; forgets that press.
  bool Released(quint64 key);

 private:
  QSet<quint64> m_down;
};
