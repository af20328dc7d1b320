#pragma once

#include "engine/Browser.h"

class Desktop;
class QtBridge;
class QtLinkWatch;
class QtRequestGuard;
class QWebEngineProfile;

// What the engine hands each of its views, pages and downloads: its own
// members, which outlive them all (every view goes before the engine).
struct QtEngineParts {
  QWebEngineProfile* profile = nullptr;
  Desktop* desktop = nullptr;
  const QtRequestGuard* guard = nullptr;
  const QtLinkWatch* linkWatch = nullptr;
  const QtBridge* bridge = nullptr;  // a single-process run's page side, else null
  // Window handles are never reused within a run.
  WindowHandle nextHandle = 1;
  // Live views, spares aside.
  int liveViews = 0;
};
