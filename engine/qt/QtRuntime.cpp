#include "engine/qt/QtRuntime.h"

#include <QCoreApplication>
#include <QDir>
#include <QQuickWindow>
#include <QSettings>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
// Qt WebEngine 6.9 and later (its version macro follows Qt's own, 6.8 in Debian 13).
#if __has_include(<QWebEngineProfileBuilder>)
#include <QWebEngineProfileBuilder>
#define VEXA_HAS_PROFILE_BUILDER 1
#endif
#include <QWebEngineScriptCollection>

#include "engine/CommandLine.h"
#include "engine/qt/BrowserPage.h"
#include "engine/qt/BrowserView.h"
#include "engine/qt/QtBridge.h"
#include "engine/qt/QtDownloads.h"
#include "engine/qt/QtLinkWatch.h"
#include "engine/qt/QtRequestGuard.h"
#include "engine/qt/SharedGlContext.h"
#include "platform/Desktop.h"
#include "platform/ProfileFolder.h"
#include "platform/Trace.h"

namespace {

constexpr char kFlagsEnv[] = "QTWEBENGINE_CHROMIUM_FLAGS";
constexpr char kDebugEnv[] = "QTWEBENGINE_REMOTE_DEBUGGING";

}  // namespace

QtEngine::QtEngine(Desktop& desktop, std::shared_ptr<RuntimeApp> app, ProfileClaim profile)
    : m_desktop(desktop), m_app(std::move(app)), m_claim(std::move(profile)) {
  m_parts.desktop = &m_desktop;
}

// The profile's scripts, interceptor and link watch go with it.
QtEngine::~QtEngine() = default;

bool QtEngine::Start(const RuntimeSettings& settings) {
  if (m_started) return false;
  m_started = true;
  const std::shared_ptr<RuntimeApp>& app = m_app;

  CommandLine commandLine;
  if (app) app->OnBeforeCommandLineProcessing(QString(), commandLine);
  // The engine reads one flags value; the program's own engine switches
  // would be ignored once it is set (Qt WebEngine 6.4), so they are folded
  // in here, which every later engine reads the same way.
  QString flags = MergeEngineFlags(qEnvironmentVariable(kFlagsEnv),
                                   EngineSwitchesFromArguments(QCoreApplication::arguments()), commandLine);
  flags = WithDebugEndpointOrigins(flags, settings.remote_debugging_port);
  // The engine's own check of the address a request really goes to (a name
  // that resolves to this machine). It judges nothing while web security is
  // off: the engine then skips it.
  flags = WithEngineFeature(flags, QStringLiteral("BlockInsecurePrivateNetworkRequests"));
  qputenv(kFlagsEnv, flags.toLocal8Bit());
  m_singleProcess = FlagsHaveSwitch(flags, QStringLiteral("single-process"));

  if (settings.remote_debugging_port > 0 && settings.remote_debugging_port <= 65535) {
    // Loopback only: anyone who reaches the endpoint drives the browser.
    qputenv(kDebugEnv, QByteArray("127.0.0.1:") + QByteArray::number(settings.remote_debugging_port));
  } else {
    qunsetenv(kDebugEnv);
  }

  // The engine takes GL for its pages from this context as it makes its
  // own, with the first profile.
  MakeSharedGlContext();

  // The claim is for the settings' folder; any other folder stays unclaimed,
  // so nothing is written there.
  const ProfileClaim claim = m_claim.path == settings.cache_path ? m_claim : ProfileClaim{};
  if (claim.state != ProfileState::Ready) {
    // Two runs on one folder would lose each other's cookies.
    if (claim.state == ProfileState::InUse) Trace(kOffTheRecordInUseTrace);
    m_profile.reset(new QWebEngineProfile());  // off the record: nothing on disk
  } else {
#ifdef VEXA_HAS_PROFILE_BUILDER
    // Made with its folders: a profile made first and moved after leaves an
    // empty data folder of the engine's own choosing in the home folder.
    m_profile.reset(QWebEngineProfileBuilder()
                        .setPersistentStoragePath(claim.path)
                        .setCachePath(claim.path)
                        .setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies)
                        .createProfile(QStringLiteral("Wrenfold")));
#else
    m_profile.reset(new QWebEngineProfile(QStringLiteral("Wrenfold")));
    m_profile->setPersistentStoragePath(claim.path);
    m_profile->setCachePath(claim.path);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
#endif
    // The save dialog's own settings (QtProject.conf) go to the private
    // folder too, not beside other programs' settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, claim.path);
  }
  // Qt WebEngine 6.4 to 6.10 without a GPU.
  // Frames composited in software reach the views as images; drawing them
  // through GL (Mesa's software driver without a GPU) costs a full-window
  // copy and blend per frame and delays a new window's first frame by a
  // fifth of a second. The profile has just made the engine's context, which
  // took GL for the pages (WebGL) while the scene graph was still GL.
  if (FlagsHaveSwitch(flags, QStringLiteral("disable-gpu-compositing")))
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  QObject::connect(m_profile.get(), &QWebEngineProfile::downloadRequested, m_profile.get(),
                   &HandleDownloadRequest);
  m_parts.profile = m_profile.get();
  // Web pages stay in the web: no local files, no local services.
  auto* guard = new QtRequestGuard(m_profile.get());
  m_profile->setUrlRequestInterceptor(guard);
  m_parts.guard = guard;
  // Which navigations the player's own clicks on links and forms lead to.
  m_parts.linkWatch = new QtLinkWatch(m_profile.get());

  if (m_singleProcess && app) {
    if (std::shared_ptr<RenderProcessHandler> handler = app->GetRenderProcessHandler()) {
      m_bridge = std::make_unique<QtBridge>(m_profile.get(), handler);
      m_parts.bridge = m_bridge.get();
      handler->OnWebKitInitialized();
    }
  }
  return true;
}

bool QtEngine::IsSingleProcessRun() const { return m_singleProcess; }

BrowserPtr QtEngine::CreateBrowser(QWidget* parent, const QRect& rect, std::shared_ptr<BrowserClient> client,
                                   const QString& url) {
  if (!parent || !client || !m_profile) return nullptr;
  auto* view = new BrowserView(parent, m_parts, client, false);
  view->setGeometry(rect);
  // The keyboard goes to the page when its window is active, without a click.
  view->setFocus();
  view->ShowWhenLoaded(kBrowserRevealMaxWaitMs);
  view->page()->load(QUrl(url));
  return view->Handle();
}

BrowserPtr QtEngine::PrepareSpareBrowser(QWidget* parent, const QRect& rect,
                                         std::shared_ptr<BrowserClient> client) {
  if (!parent || !client || !m_profile) return nullptr;
  auto* view = new BrowserView(parent, m_parts, client, false, BrowserView::Use::Spare);
  view->setGeometry(rect);
  view->setFocus();
  view->show();
  view->LoadBlank();
  return view->Handle();
}

void QtEngine::SetBrowserRect(const BrowserPtr& browser, const QRect& rect) {
  auto* qt = dynamic_cast<QtBrowser*>(browser.get());
  if (qt && qt->View()) qt->View()->setGeometry(rect);
}

void QtEngine::DeleteAllCookies() {
  if (m_profile) m_profile->cookieStore()->deleteAllCookies();
}
