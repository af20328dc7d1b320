#pragma once

#include <QString>
#include <memory>

#include "engine/Runtime.h"

class QWebEngineProfile;

// The page side of a single-process run: a script in every frame gives pages
// NativeLogin and app.GetId, calling back into native code through a
// synchronous prompt that carries this run's bridge token.
void InstallBridge(QWebEngineProfile* profile, const std::shared_ptr<RenderProcessHandler>& handler);

bool IsBridgeCall(const QString& promptMessage);

// Answers one bridge call; false (the page sees null) for anything malformed.
bool HandleBridgeCall(const BrowserPtr& browser, const QString& payload, QString* result);
