#pragma once

#include <QString>
#include <functional>

// Debug trace lines: the exact text, UTF-8, one whole write each, on stderr.
void Trace(const QString& text);

// Lets tests read the traces; an empty function restores standard error.
void SetTraceSink(std::function<void(const QString&)> sink);
