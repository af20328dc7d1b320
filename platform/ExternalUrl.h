#pragma once

#include <QString>

// Only web addresses may leave for the user's browser: http or https with a
// host. Anything else (file:, javascript:, data:, a bare path) is refused.
bool IsSafeExternalUrl(const QString& url);
