#pragma once

#include <QString>

// Only web addresses may leave for the user's browser: http or https with a
// host. Anything else (file:, javascript:, data:, a bare path) is refused.
bool IsSafeExternalUrl(const QString& url);

inline const QString kRefusedOutsideTrace =
    QStringLiteral("VexaClient: refused to hand a non-web address to the system browser\n");
