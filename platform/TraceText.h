#pragma once

#include <QString>

// prefix + value + suffix as one trace line that fits a 256-character buffer
// (terminator included): a longer value is cut so that the line end stays.
QString BoundedTraceText(const QString& prefix, const QString& value, const QString& suffix);
