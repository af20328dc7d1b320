/*
 * Matches key releases to presses through a set, so auto-repeated presses need one release.
 */
#include "engine/KeyPairing.h"

quint64 KeyPairing::KeyOf(quint32 nativeScanCode, int key) {
  if (nativeScanCode != 0) return nativeScanCode;
  // Bit 32 keeps toolkit codes apart from scan codes.
  return (quint64{1} << 32) | static_cast<quint32>(key);
}

void KeyPairing::Pressed(quint64 key) { m_down.insert(key); }

bool KeyPairing::Released(quint64 key) { return m_down.remove(key); }
