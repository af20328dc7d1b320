#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

#include "engine/Runtime.h"

class QWebEngineProfile;

// The page side of a single-process run: a script gives the publisher's
// documents NativeLogin and app.GetId, calling back into native code through
// a synchronous prompt that carries this run's bridge token.
void InstallBridge(QWebEngineProfile* profile, const std::shared_ptr<RenderProcessHandler>& handler);

bool IsBridgeCall(const QString& promptMessage);

// Answers one bridge call from a frame of `origin`, as the engine reports it;
// false (the page sees null) for another host's document or anything malformed.
bool HandleBridgeCall(const BrowserPtr& browser, const QUrl& origin, const QString& payload, QString* result);
