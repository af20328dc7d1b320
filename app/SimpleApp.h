#pragma once

#include <memory>

#include "engine/Runtime.h"

// The application of the engine's helper processes: no switches, no
// page-side handler.
class SimpleApp : public RuntimeApp {
 public:
  void OnBeforeCommandLineProcessing(const QString&, CommandLine&) override {}
  std::shared_ptr<RenderProcessHandler> GetRenderProcessHandler() override { return nullptr; }
};
