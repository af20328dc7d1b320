/*
 * Decides whether a page may use the bridge and whether it may try a login, holding no clock or
 * state: the caller passes in the time and the login record and stores the record it gets back.
 */
#include "renderer/BridgeGate.h"

bool BridgeServesOrigin(const QUrl& origin, const QStringList& hosts) {
  if (!origin.isValid()) return false;
  const QString scheme = origin.scheme();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
  const QString host = origin.host();
  if (host.isEmpty()) return false;
  for (const QString& h : hosts) {
    if (!h.isEmpty() && host.compare(h, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

namespace {

QList<qint64> Recent(const QList<qint64>& failedMs, qint64 nowMs) {
  QList<qint64> recent;
  for (qint64 t : failedMs) {
    // A failure exactly 30000 ms old no longer counts.
    if (t <= nowMs && nowMs - t < kLoginFailureWindowMs) recent << t;
  }
  return recent;
}

}  // namespace

bool MayAttemptLogin(const LoginAttempts& attempts, qint64 nowMs) {
  if (attempts.lockedUntilMs >= 0 && nowMs < attempts.lockedUntilMs) return false;
  return Recent(attempts.failedMs, nowMs).size() < kLoginFailuresAllowed;
}

LoginAttempts AfterLoginAttempt(LoginAttempts attempts, qint64 nowMs) {
  attempts.failedMs = Recent(attempts.failedMs, nowMs);
  attempts.failedMs << nowMs;
  if (attempts.failedMs.size() >= kLoginFailuresAllowed) {
    // Attempts at 0, 1000 and 2000 ms lock until 62000; the cleared list then allows three new
    // ones.
    attempts.lockedUntilMs = nowMs + kLoginLockMs;
    attempts.failedMs.clear();
  }
  return attempts;
}
