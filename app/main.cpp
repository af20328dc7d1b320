#include "app/CVexaClientApp.h"

int main(int argc, char** argv) {
  // Helper processes of the engine run this executable too; they never
  // reach the toolkit.
  const int subprocess = DispatchEngineSubprocess(argc, argv);
  if (subprocess >= 0) return subprocess;
  CVexaClientApp app;
  if (!app.InitInstance(argc, argv)) return 0;
  return app.Run();
}
