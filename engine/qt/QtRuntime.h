#pragma once

#include <memory>

#include "engine/Runtime.h"

class QWebEngineProfile;

// The one profile every browser uses (one cookie store); null before start-up.
QWebEngineProfile* GlobalProfile();

// The page-side handler; set only in a single-process run.
std::shared_ptr<RenderProcessHandler> RenderHandler();

// Deletes the profile; every view must be gone first.
void ShutdownRuntime();
