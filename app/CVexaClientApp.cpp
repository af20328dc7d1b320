#include "app/CVexaClientApp.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/ExitSignals.h"
#include "app/HandOver.h"
#include "app/StartupRules.h"
#include "engine/HangRules.h"
#include "engine/qt/QtRuntime.h"
#include "engine/qt/SharedGlContext.h"
#include "game/TitleBarLayout.h"
#include "platform/ArtCache.h"
#include "platform/QtDesktop.h"
#include "platform/Trace.h"
#include "portal/CVexaClientDlg.h"
#include "portal/PortalCommands.h"
#include "portal/RuntimeSettings.h"
#include "renderer/VexaCefRender.h"

// Exported by the engine library; its header is private to Qt.
namespace QtWebEngineCore {
int processMain(int argc, const char** argv);
}

namespace {

// In the order they are needed.
QStringList LauncherArtPaths() {
  QStringList paths{BitmapPath(kPortalSkinBitmap)};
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
    if (MachineHasGpuRenderNode()) {
      // The engine shares its GL context with the toolkit's, whose views
      // draw its frames through GL.
      QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    } else {
      // Windows and views draw in software; only the engine's pages (WebGL)
      // use GL, so loading the driver waits for the engine's start.
      ReserveSharedGlContext();
    }
    // Without a home folder its shader cache would land at the root.
    if (!HasCacheHome(qgetenv("XDG_CACHE_HOME"), qgetenv("HOME")))
      QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
  }
}

CVexaClientApp::CVexaClientApp(std::unique_ptr<Desktop> desktop) : m_desktop(std::move(desktop)) {}

CVexaClientApp::~CVexaClientApp() {
  FinishArtPreloads();
  delete m_pMainWnd;  // its views go before the profile
  m_engine.reset();
}

int CVexaClientApp::InitInstance(int& argc, char** argv) {
  // The pictures are read while the toolkit starts and decoded once it is
  // up: the portal's first (they stand between the start and its first
  // paint), then the game window's.
  PreloadArt(LauncherArtPaths());
  const QByteArray platform =
      PreferredPlatform(qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"));
  if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform);
  ConfigureGraphics();
  m_qapp = std::make_unique<QApplication>(argc, argv);
  // Read by now; the user's own browser, started with this environment,
  // makes its own choice.
  if (!platform.isEmpty()) qunsetenv("QT_QPA_PLATFORM");
  DecodePreloadedArt();
  QApplication::setQuitOnLastWindowClosed(false);
  QGuiApplication::setDesktopFileName(QStringLiteral("vexaclient"));
  // Dialog buttons, the save dialog and the engine's menu entries follow the
  // system's language where Debian ships their translations.
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const QString& domain : {QStringLiteral("qtbase"), QStringLiteral("qtwebengine")}) {
    for (const QString& name : TranslationLocaleNames(QLocale().name())) {
      auto translator = std::make_unique<QTranslator>();
      if (!translator->load(domain + QLatin1Char('_') + name, folder)) continue;
      if (QCoreApplication::installTranslator(translator.get()))
        m_translators.push_back(std::move(translator));
      break;
    }
  }
  // The engine's helper processes are this executable.
  qputenv("QTWEBENGINEPROCESS_PATH", QFile::encodeName(QCoreApplication::applicationFilePath()));
  InitArtResources();
  if (!m_desktop) m_desktop = std::make_unique<QtDesktop>();
  // As a confirmed close: the loop ends, and the views and the profile go in
  // order (the destructor), so that the engine writes cookies and storage.
  InstallExitSignals([] {
    for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
    QCoreApplication::exit(0);
  });
  Trace(DirectoryTraceText(QCoreApplication::applicationFilePath()));
  // The engine's settings, once; the portal starts the engine with them.
  const RuntimeSettings settings = PortalRuntimeSettings(QDir::homePath());
  // One launcher per profile: a second one hands over to the first and ends.
  std::optional<ProfileClaim> profile = ClaimProfileOrHandOver(*m_desktop, settings.cache_path);
  if (!profile) return 0;
  m_engine = std::make_unique<QtEngine>(*m_desktop, std::make_shared<VexaCefRender>(m_desktop.get()),
                                        std::move(*profile));
  m_pMainWnd = new CVexaClientDlg(*m_engine, *m_desktop, settings);
  const bool ok = m_pMainWnd->OnInitDialog();
  if (ok) m_pMainWnd->show();
  return ok ? 1 : 0;
}

int CVexaClientApp::Run() {
  if (!m_qapp) return 0;
  const int code = m_qapp->exec();
  // Qt WebEngine 6.4 to 6.10 have no bounded shutdown.
  // The user has answered Yes: the engine's shutdown may wait on a renderer
  // that never returns from a page's script (in a single-process run it is
  // a thread of ours), so it gets a short grace, then the process ends.
  std::thread([code] {
    std::this_thread::sleep_for(std::chrono::milliseconds(kShutdownGraceMs));
    // Plain write: the program's own objects may be half torn down by now.
    static const char kLate[] = "VexaClient: the engine did not shut down in time, ending\n";
    if (::write(STDERR_FILENO, kLate, sizeof kLate - 1) < 0) {
      // Nothing left to tell anyone.
    }
    std::_Exit(code);
  }).detach();
  return code;
}
