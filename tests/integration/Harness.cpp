#include "Harness.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <memory>
#include <mutex>

#include "app/CVexaClientApp.h"
#include "app/Edition.h"
#include "build_config.h"
#include "engine/qt/QtBrowser.h"
#include "engine/qt/QtRuntime.h"
#include "game/VexaGameView.h"
#include "platform/QtPlatform.h"
#include "platform/Trace.h"
#include "portal/CVexaClientDlg.h"

namespace harness {
namespace {

struct State {
  QProcess* site = nullptr;
  int port = 0;
  CVexaClientDlg* portal = nullptr;
  std::mutex traceLock;
  QStringList traces;
  QList<OutsideOpen> outside;
  QList<MessageBoxAnswer> answers;
  QList<MessageBoxRequest> boxes;
  QString savePath;
  QList<SaveDialogRequest> saveDialogs;
  QNetworkAccessManager* net = nullptr;
};

State& S() {
  static State s;
  return s;
}

// The build's hosts, and hosts the build does not know.
const QString kOtherHost = QStringLiteral("other.test");
const QString kEvilHost = QStringLiteral("evil.test");
QStringList SiteHosts() { return {OrvlHost(), MoltHost(), GameServerHost(), kOtherHost, kEvilHost}; }

bool StartSite() {
  auto* site = new QProcess();
  site->setProgram(QStringLiteral("python3"));
  const HostSettings& hosts = BuildHosts();
  site->setArguments(
      {QStringLiteral(VEXA_SOURCE_DIR "/tests/site/server.py"), QStringLiteral("--port"), QStringLiteral("0"),
       QStringLiteral("--orvl-host"), hosts.orvlWebHost, QStringLiteral("--molt-host"), hosts.moltWebHost,
       QStringLiteral("--gs-host"), hosts.gameServerHost, QStringLiteral("--other-host"), kOtherHost,
       QStringLiteral("--orvl-fans"), hosts.orvlFanPage, QStringLiteral("--molt-fans"), hosts.moltFanPage});
  // Ends with this process, however it ends (a crash, ctest's time-out).
  site->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  site->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  site->start();
  if (!site->waitForStarted(10000)) return false;
  QByteArray line;
  QElapsedTimer t;
  t.start();
  while (!line.contains('\n') && t.elapsed() < 10000) {
    site->waitForReadyRead(200);
    line += site->readAll();
  }
  if (!line.startsWith("READY ")) return false;
  S().site = site;
  S().port = line.mid(6).trimmed().toInt();
  return S().port > 0;
}

QByteArray HttpGet(const QString& url) {
  if (!S().net) S().net = new QNetworkAccessManager();
  QNetworkRequest request{QUrl(url)};
  QNetworkReply* reply = S().net->get(request);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  const QByteArray body = reply->readAll();
  reply->deleteLater();
  return body;
}

void InstallRecordingHooks() {
  SetTraceSink([](const QString& text) {
    std::lock_guard<std::mutex> lock(S().traceLock);
    S().traces << text;
  });
  PlatformHooks& hooks = Platform();
  hooks.openExternal = [](const QString& url, OpenVerb verb) { S().outside.push_back({url, verb}); };
  hooks.messageBox = [](const MessageBoxRequest& r) {
    S().boxes.push_back(r);
    if (!S().answers.isEmpty()) return S().answers.takeFirst();
    return r.buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::No : MessageBoxAnswer::Ok;
  };
  // Boxes and dialogs that return at once get their answer from the loop, as
  // a user's would come.
  hooks.messageBoxLater = [](const MessageBoxRequest& r, MessageBoxDone done) {
    S().boxes.push_back(r);
    MessageBoxAnswer answer =
        r.buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::No : MessageBoxAnswer::Ok;
    if (!S().answers.isEmpty()) answer = S().answers.takeFirst();
    QMetaObject::invokeMethod(
        qApp,
        [answer, done] {
          if (done) done(answer);
        },
        Qt::QueuedConnection);
  };
  hooks.saveFileDialog = [](const SaveDialogRequest& r, SaveDialogDone done) {
    S().saveDialogs.push_back(r);
    const QString path = S().savePath;
    QMetaObject::invokeMethod(
        qApp,
        [path, done] {
          if (done) done(path);
        },
        Qt::QueuedConnection);
  };
}

}  // namespace

int Main(int argc, char** argv, const QStringList& extraEngineArgs, bool withGpu) {
  ::testing::InitGoogleTest(&argc, argv);
  // A private home: its own cache folder, cookies and accounts.
  QTemporaryDir home;
  qputenv("HOME", QFile::encodeName(home.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

  std::vector<QByteArray> args{QByteArray(argv[0])};
  for (const QString& a : extraEngineArgs) args.push_back(a.toLocal8Bit());
  std::vector<char*> qargv;
  for (QByteArray& a : args) qargv.push_back(a.data());
  qargv.push_back(nullptr);
  int qargc = static_cast<int>(args.size());

  ConfigureGraphics();
  QApplication app(qargc, qargv.data());
  QApplication::setQuitOnLastWindowClosed(false);
  if (!StartSite()) {
    std::fprintf(stderr, "the demo site did not start\n");
    return 1;
  }
  QStringList rules;
  for (const QString& h : SiteHosts()) rules << QStringLiteral("MAP %1 127.0.0.1:%2").arg(h).arg(S().port);
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
          QStringLiteral("%1\"--host-resolver-rules=%2\"")
              .arg(withGpu ? QString() : QStringLiteral("--disable-gpu "), rules.join(QStringLiteral(", ")))
              .toLocal8Bit());

  InstallQtPlatform();
  InstallRecordingHooks();
  S().portal = new CVexaClientDlg();
  S().portal->OnInitDialog();
  S().portal->show();
  if (!WaitFor([] { return PortalView() != nullptr; })) {
    std::fprintf(stderr, "the portal's browser did not start\n");
    return 1;
  }

  const int result = RUN_ALL_TESTS();

  delete S().portal;
  ShutdownRuntime();
  S().site->kill();
  S().site->waitForFinished(5000);
  delete S().site;
  delete S().net;
  return result;
}

CVexaClientDlg* Portal() { return S().portal; }

BrowserView* ViewOf(QWidget* window) {
  if (!window) return nullptr;
  for (BrowserView* v : window->findChildren<BrowserView*>(Qt::FindDirectChildrenOnly)) {
    if (!v->isWindow()) return v;
  }
  return nullptr;
}

BrowserView* PortalView() { return ViewOf(S().portal); }

VexaGameView* LatestGameWindow() {
  const QList<VexaGameView*> games = S().portal->findChildren<VexaGameView*>(Qt::FindDirectChildrenOnly);
  for (auto it = games.rbegin(); it != games.rend(); ++it) {
    if ((*it)->isVisible()) return *it;
  }
  return nullptr;
}

VexaGameView* WaitForGameWindow(int ms) {
  return WaitFor([] { return LatestGameWindow() != nullptr; }, ms) ? LatestGameWindow() : nullptr;
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Windows closed with deleteLater go as they would in the main loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

QVariant RunJs(BrowserView* view, const QString& code, int ms) {
  // The answer may come after we gave up (a busy or crashed renderer): it
  // must land in memory that still exists then.
  struct Answer {
    bool done = false;
    QVariant value;
  };
  auto answer = std::make_shared<Answer>();
  view->page()->runJavaScript(code, [answer](const QVariant& v) {
    answer->value = v;
    answer->done = true;
  });
  WaitFor([&] { return answer->done; }, ms);
  return answer->value;
}

namespace {
// The element's centre in the view, scrolled into sight; false without it.
bool ElementCentre(BrowserView* view, const QString& id, QPoint& centre) {
  // Input reaches only a window the display has put on screen.
  if (!WaitFor([&] { return view->isVisible(); }) || !QTest::qWaitForWindowExposed(view->window()))
    return false;
  // A page laid out while its view was hidden gets the view's size only
  // once it shows; until then its boxes are not where the click lands.
  const QString size = QStringLiteral("%1x%2").arg(view->width()).arg(view->height());
  if (!WaitFor(
          [&] { return RunJs(view, QStringLiteral("innerWidth+'x'+innerHeight"), 1000).toString() == size; }))
    return false;
  const QVariantList box = RunJs(view,
                                 QStringLiteral("(function(){var e=document.getElementById('%1');"
                                                "e.scrollIntoView({block:'center',inline:'center'});"
                                                "var r=e.getBoundingClientRect();"
                                                "return [r.x+r.width/2,r.y+r.height/2];})()")
                                     .arg(id),
                                 5000)
                               .toList();
  if (box.size() != 2) return false;
  centre = QPoint(box[0].toInt(), box[1].toInt());
  return true;
}
}  // namespace

bool ClickElement(BrowserView* view, const QString& id) {
  QPoint centre;
  QWidget* input = view->focusProxy();
  if (!input || !ElementCentre(view, id, centre)) return false;
  // A page that has just been shown may not take input yet (slowly so under
  // the sanitizers): the click is sent again until the page has seen it.
  const QString arm = QStringLiteral(
      "window.__vexaDown=false;if(!window.__vexaHook){window.__vexaHook=1;"
      "addEventListener('mousedown',function(){window.__vexaDown=true;},true);}true");
  for (int attempt = 0; attempt < 5; ++attempt) {
    const QString before = UrlOf(view);
    if (!RunJs(view, arm, 5000).toBool()) return false;
    QTest::mouseClick(input, Qt::LeftButton, {}, centre);
    if (WaitFor(
            [&] {
              return UrlOf(view) != before ||
                     RunJs(view, QStringLiteral("window.__vexaDown===true"), 500).toBool();
            },
            // A handler may keep the page busy for seconds (a pop-up loop):
            // a second click would run it again.
            8000))
      return true;
  }
  return false;
}

bool ClickNewLink(BrowserView* view, const QString& href) {
  const QString link = QStringLiteral("vexa-test-link");
  RunJs(view, QStringLiteral("(function(){var a=document.getElementById('%1');"
                             "if(!a){a=document.createElement('a');a.id='%1';a.textContent='link';"
                             "document.body.prepend(a);}a.href=%2;return true;})()")
                  .arg(link, QString::fromUtf8(QJsonDocument(QJsonArray{href}).toJson(QJsonDocument::Compact))
                                 .mid(1)
                                 .chopped(1)));
  return ClickElement(view, link);
}

bool HoverElement(BrowserView* view, const QString& id) {
  QPoint centre;
  QWidget* input = view->focusProxy();
  if (!input || !ElementCentre(view, id, centre)) return false;
  QTest::mouseMove(input, centre);
  return true;
}

bool PageReady(BrowserView* view, int ms) {
  return RunJs(view, QStringLiteral("document.readyState"), ms).toString() == QStringLiteral("complete");
}

QString UrlOf(BrowserView* view) {
  return view ? view->page()->url().toString(QUrl::FullyEncoded) : QString();
}

bool WaitForUrl(BrowserView* view, const QString& url, int ms) {
  return WaitFor([&] { return UrlOf(view) == url; }, ms);
}

bool LoadAndWait(BrowserView* view, const QString& url, int ms) {
  bool finished = false;
  auto c = QObject::connect(view->page(), &QWebEnginePage::loadFinished, [&](bool) { finished = true; });
  view->page()->load(QUrl(url));
  const bool ok = WaitFor([&] { return finished && UrlOf(view) == url; }, ms);
  QObject::disconnect(c);
  return ok;
}

QString OrvlHost() { return BuildHosts().orvlWebHost; }
QString MoltHost() { return BuildHosts().moltWebHost; }
QString GameServerHost() { return BuildHosts().gameServerHost; }
QString OrvlFanPage() { return BuildHosts().orvlFanPage; }
int DebugPort() { return VEXA_REMOTE_DEBUGGING_PORT; }

QString SiteUrl(const QString& host, const QString& path) { return QStringLiteral("http://") + host + path; }

int SitePort() { return S().port; }

int Beacons(const QString& pageId) {
  const QJsonObject stats =
      QJsonDocument::fromJson(HttpGet(QStringLiteral("http://127.0.0.1:%1/stats").arg(S().port))).object();
  return stats.value(QStringLiteral("beacons")).toObject().value(pageId).toInt();
}

void ResetStats() { HttpGet(QStringLiteral("http://127.0.0.1:%1/stats/reset").arg(S().port)); }

QStringList Traces() {
  std::lock_guard<std::mutex> lock(S().traceLock);
  return S().traces;
}

void ClearTraces() {
  std::lock_guard<std::mutex> lock(S().traceLock);
  S().traces.clear();
}

bool TraceSeen(const QString& text) { return TraceCount(text) > 0; }

int TraceCount(const QString& text) {
  std::lock_guard<std::mutex> lock(S().traceLock);
  return static_cast<int>(S().traces.count(text));
}

QList<OutsideOpen> OutsideOpens() { return S().outside; }
void ClearOutsideOpens() { S().outside.clear(); }

void AnswerNextBoxes(const QList<MessageBoxAnswer>& answers) { S().answers = answers; }
QList<MessageBoxRequest> BoxesShown() { return S().boxes; }
void ClearBoxes() { S().boxes.clear(); }

void AnswerSaveDialog(const QString& path) { S().savePath = path; }
QList<SaveDialogRequest> SaveDialogsShown() { return S().saveDialogs; }

}  // namespace harness
