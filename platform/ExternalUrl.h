#pragma once

#include <QString>
#include <QStringList>

// Only web addresses may leave for the user's browser: http or https with a
// host. Anything else (file:, javascript:, data:, a bare path) is refused.
bool IsSafeExternalUrl(const QString& url);

inline const QString kRefusedOutsideTrace =
    QStringLiteral("VexaClient: refused to hand a non-web address to the system browser\n");

// The environment ("NAME=value" entries) the user's browser starts with: the
// launcher's own, less what the launcher set for its engine (its helper
// process path, its switches, its debugging endpoint). A browser built on the
// same engine would otherwise run the launcher as its helper processes and
// serve its endpoint on the launcher's port.
QStringList OutsideEnvironment(const QStringList& environment);
