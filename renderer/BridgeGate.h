#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtGlobal>

// The bridge serves documents of the publisher's own hosts only. `origin` is
// what the engine reports for the frame that asked (scheme, host, port),
// never anything the page can set; http or https with one of `hosts`
// (any port) is served, everything else (other hosts, opaque origins,
// file:, data:) is not.
bool BridgeServesOrigin(const QUrl& origin, const QStringList& hosts);

// Logins from one page: a few failures within a short time lock further
// attempts for a while. An attempt counts as failed until it is accepted,
// so a page calling in a loop is stopped before its answers come back.
inline constexpr int kLoginFailuresAllowed = 3;
inline constexpr qint64 kLoginFailureWindowMs = 30000;
inline constexpr qint64 kLoginLockMs = 60000;

struct LoginAttempts {
  QList<qint64> failedMs;     // within the window, oldest first
  qint64 lockedUntilMs = -1;  // < 0: not locked
};

bool MayAttemptLogin(const LoginAttempts& attempts, qint64 nowMs);
// An attempt that went ahead; it locks the page when it is one too many.
// An accepted login forgives the page's earlier attempts (a fresh record).
LoginAttempts AfterLoginAttempt(LoginAttempts attempts, qint64 nowMs);
