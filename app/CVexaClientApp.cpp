#include "app/CVexaClientApp.h"

#include <QFile>
#include <vector>

#include "app/SimpleApp.h"
#include "app/StartupRules.h"
#include "engine/qt/QtRuntime.h"
#include "game/TitleBarLayout.h"
#include "platform/ArtCache.h"
#include "platform/QtPlatform.h"
#include "platform/Trace.h"
#include "portal/CVexaClientDlg.h"
#include "portal/PortalCommands.h"

// Exported by the engine library; its header is private to Qt.
namespace QtWebEngineCore {
int processMain(int argc, const char** argv);
}

namespace {

// In the order they are needed.
QStringList LauncherArtPaths() {
  QStringList paths{BitmapPath(175)};
  for (const PortalButtonSpec& b : kPortalButtons)
    paths << BitmapPath(b.normalBitmap) << BitmapPath(b.pressedBitmap);
  paths << PngPath(173) << PngPath(174);
  for (const TitleButtonSpec& b : kTitleButtons)
    paths << BitmapPath(b.normalBitmap) << BitmapPath(b.pressedBitmap);
  return paths;
}

}  // namespace

int DispatchEngineSubprocess(int argc, char** argv) {
  if (!IsEngineSubprocessRun(argc, argv)) return -1;
  // The engine rewrites argv for the process title, so the core application
  // object, which the engine's library expects, gets a copy.
  std::vector<QByteArray> copies(argv, argv + argc);
  std::vector<char*> copyArgv;
  for (QByteArray& c : copies) copyArgv.push_back(c.data());
  copyArgv.push_back(nullptr);
  int copyArgc = argc;
  QCoreApplication core(copyArgc, copyArgv.data());
  return QtWebEngineCore::processMain(argc, const_cast<const char**>(argv));
}

void ConfigureGraphics() {
  if (UsesSoftwareScene(qgetenv("QT_XCB_GL_INTEGRATION"))) {
    // Without GL the engine's views draw with the software scene graph.
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  } else {
    // The engine shares its GL context with the toolkit's.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Windows draw through GL from the start: a window shown before its
    // engine view exists (the portal) would otherwise be destroyed and made
    // anew when the view comes, vanishing from the screen for a moment.
    if (!qEnvironmentVariableIsSet("QT_WIDGETS_RHI")) qputenv("QT_WIDGETS_RHI", "1");
  }
}

CVexaClientApp::CVexaClientApp() = default;

CVexaClientApp::~CVexaClientApp() {
  delete m_pMainWnd;  // its views go before the profile
  ShutdownRuntime();
}

int CVexaClientApp::InitInstance(int& argc, char** argv) {
  m_app = std::make_shared<SimpleApp>();
  // The pictures decode while the toolkit starts: the portal's first (they
  // stand between the start and its first paint), then the game window's.
  PreloadArt(LauncherArtPaths());
  ConfigureGraphics();
  m_qapp = std::make_unique<QApplication>(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QGuiApplication::setDesktopFileName(QStringLiteral("vexaclient"));
  // The engine's helper processes are this executable.
  qputenv("QTWEBENGINEPROCESS_PATH", QFile::encodeName(QCoreApplication::applicationFilePath()));
  InstallQtPlatform();
  Trace(DirectoryTraceText(QCoreApplication::applicationFilePath()));
  m_pMainWnd = new CVexaClientDlg();
  const bool ok = m_pMainWnd->OnInitDialog();
  if (ok) m_pMainWnd->show();
  return ok ? 1 : 0;
}

int CVexaClientApp::Run() { return m_qapp ? m_qapp->exec() : 0; }
