#pragma once

#include <QString>
#include <QtGlobal>

// A page whose renderer died abnormally is reloaded once; when it dies again
// within this time of that reload it stays as it is until the user reloads:
// a page that crashes every few seconds is reloaded at most once a minute.
inline constexpr qint64 kCrashReloadWindowMs = 60000;

// `lastAutoReloadMs` < 0: no automatic reload since the user's last reload.
bool ShouldReloadAfterCrash(bool abnormal, qint64 nowMs, qint64 lastAutoReloadMs);

inline const QString kCrashReloadTrace =
    QStringLiteral("VexaClient: the page's renderer ended abnormally, reloading once\n");
