#include "Harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <memory>
#include <mutex>
#include <optional>

#include "app/CVexaClientApp.h"
#include "browser/BrowserClientBase.h"
#include "build_config.h"
#include "edition/Edition.h"
#include "engine/qt/BrowserPage.h"
#include "engine/qt/BrowserView.h"
#include "engine/qt/QtRuntime.h"
#include "game/VexaGameView.h"
#include "platform/QtDesktop.h"
#include "platform/Trace.h"
#include "portal/CVexaClientDlg.h"
#include "tests/support/WaitFor.h"

namespace harness {
namespace {

struct State {
  pid_t sitePid = -1;
  int siteOut = -1;
  int port = 0;
  CVexaClientApp* app = nullptr;
  CVexaClientDlg* portal = nullptr;
  std::function<MessageBoxAnswer(const MessageBoxRequest&)> boxHandler;
  std::function<void(const SaveDialogRequest&, SaveDialogDone)> saveHandler;
  std::mutex traceLock;
  QStringList traces;
  QList<OutsideOpen> outside;
  QList<MessageBoxAnswer> answers;
  QList<MessageBoxRequest> boxes;
  QList<TextRequest> prompts;
  std::optional<QString> promptAnswer;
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

// Started before the program's toolkit exists, hence no QProcess.
bool StartSite() {
  const HostSettings& hosts = BuildHosts();
  const QStringList args{
      QStringLiteral("python3"),      QStringLiteral(VEXA_SOURCE_DIR "/tests/site/server.py"),
      QStringLiteral("--port"),       QStringLiteral("0"),
      QStringLiteral("--orvl-host"),  hosts.orvlWebHost,
      QStringLiteral("--molt-host"),  hosts.moltWebHost,
      QStringLiteral("--gs-host"),    hosts.gameServerHost,
      QStringLiteral("--other-host"), kOtherHost,
      QStringLiteral("--orvl-fans"),  hosts.orvlFanPage,
      QStringLiteral("--molt-fans"),  hosts.moltFanPage};
  std::vector<QByteArray> bytes;
  for (const QString& a : args) bytes.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& b : bytes) argv.push_back(b.data());
  argv.push_back(nullptr);
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return false;
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // Ends with this process, however it ends (a crash, ctest's time-out).
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::dup2(out[1], STDOUT_FILENO);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  S().sitePid = pid;
  S().siteOut = out[0];  // kept open: the site may still write to it
  QByteArray line;
  QElapsedTimer t;
  t.start();
  while (!line.contains('\n') && t.elapsed() < 10000) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, n);
  }
  if (!line.startsWith("READY ")) return false;
  S().port = line.mid(6).trimmed().toInt();
  return S().port > 0;
}

void StopSite() {
  if (S().sitePid <= 0) return;
  ::kill(S().sitePid, SIGKILL);
  ::waitpid(S().sitePid, nullptr, 0);
  ::close(S().siteOut);
  S().sitePid = -1;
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

void RecordTraces() {
  SetTraceSink([](const QString& text) {
    std::lock_guard<std::mutex> lock(S().traceLock);
    S().traces << text;
  });
}

// The desktop the program gets: records every request, and answers boxes
// and dialogs as the tests asked; those that return at once answer from the
// loop, as a user's answer would come.
class RecordingDesktop : public Desktop {
 public:
  void OpenExternal(const QString& url) override { S().outside.push_back({url}); }
  MessageBoxAnswer ShowBox(const MessageBoxRequest& r) override {
    if (S().boxHandler) return S().boxHandler(r);
    S().boxes.push_back(r);
    if (!S().answers.isEmpty()) return S().answers.takeFirst();
    return r.buttons == MessageBoxButtons::YesNo ? MessageBoxAnswer::No : MessageBoxAnswer::Ok;
  }
  void ShowBoxLater(const MessageBoxRequest& r, MessageBoxDone done) override {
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
  }
  bool AskText(const TextRequest& r, QString& text) override {
    S().prompts.push_back(r);
    if (!S().promptAnswer) return false;
    text = *S().promptAnswer;
    return true;
  }
  // The real window: tests click its button.
  std::unique_ptr<DownloadProgress> ShowDownloadProgress(const DownloadProgressRequest& r) override {
    return m_screen.ShowDownloadProgress(r);
  }
  void AskSavePath(const SaveDialogRequest& r, SaveDialogDone done) override {
    if (S().saveHandler) return S().saveHandler(r, std::move(done));
    S().saveDialogs.push_back(r);
    const QString path = S().savePath;
    QMetaObject::invokeMethod(
        qApp,
        [path, done] {
          if (done) done(path);
        },
        Qt::QueuedConnection);
  }
  QRect WorkArea() const override { return m_screen.WorkArea(); }

 private:
  QtDesktop m_screen;  // for the screen and the download window
};

}  // namespace

int Main(int argc, char** argv, const QStringList& extraEngineArgs, bool withGpu) {
  // The engine's helper processes are this executable too, as with main().
  const int helper = DispatchEngineSubprocess(argc, argv);
  if (helper >= 0) return helper;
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

  if (!StartSite()) {
    std::fprintf(stderr, "the demo site did not start\n");
    StopSite();
    return 1;
  }
  QStringList rules;
  for (const QString& h : SiteHosts()) rules << QStringLiteral("MAP %1 127.0.0.1:%2").arg(h).arg(S().port);
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
          QStringLiteral("%1\"--host-resolver-rules=%2\"")
              .arg(withGpu ? QString() : QStringLiteral("--disable-gpu "), rules.join(QStringLiteral(", ")))
              .toLocal8Bit());

  RecordTraces();
  // The program's own start-up, as main() runs it; the tests stand in for its loop.
  auto* program = new CVexaClientApp(std::make_unique<RecordingDesktop>());
  S().app = program;
  if (!program->InitInstance(qargc, qargv.data()) || !program->MainWindow()) {
    std::fprintf(stderr, "the program did not start\n");
    StopSite();
    return 1;
  }
  QApplication::setQuitOnLastWindowClosed(false);
  S().portal = program->MainWindow();
  if (!WaitFor([] { return PortalView() != nullptr; })) {
    std::fprintf(stderr, "the portal's browser did not start\n");
    StopSite();
    return 1;
  }
  // The tests begin on the portal's first page, loaded: a test that asked
  // for it again while it was still loading had its request dropped, or
  // landed over the load that came next.
  // Connected at once: the page was asked for just now and ends far later.
  bool firstPageLoaded = false;
  QObject::connect(
      PortalView()->page(), &QWebEnginePage::loadFinished, PortalView(),
      [&firstPageLoaded] { firstPageLoaded = true; }, Qt::SingleShotConnection);
  if (!WaitFor([&] { return firstPageLoaded; }, 30000)) {
    std::fprintf(stderr, "the portal's first page did not load\n");
    StopSite();
    return 1;
  }

  const int result = RUN_ALL_TESTS();

  delete S().net;
  S().net = nullptr;
  delete program;  // the portal, then the engine, then the toolkit
  StopSite();
  return result;
}

CVexaClientDlg* Portal() { return S().portal; }

Engine& TheEngine() { return *S().app->GetEngine(); }

QtEngine& TheQtEngine() { return dynamic_cast<QtEngine&>(TheEngine()); }

int LiveViews() { return TheQtEngine().LiveViews(); }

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

void ReloadByTheUser(BrowserView* view) {
  if (auto client = std::dynamic_pointer_cast<BrowserClientBase>(view->Client()))
    client->ReloadByUser(view->Handle());
}

bool WaitFor(const std::function<bool()>& done, int ms) { return testsupport::WaitFor(done, ms); }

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

void PressInPage(BrowserView* view) {
  QWidget* input = view->focusProxy() ? view->focusProxy() : view;
  QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(2, 2));
}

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
  const QUrl target(url);
  bool started = false;
  bool ended = false;
  // The end of this load, not of the one it replaced: that one ends after
  // the page already names the new address.
  auto c =
      QObject::connect(view->page(), &QWebEnginePage::loadingChanged, [&](const QWebEngineLoadingInfo& info) {
        const bool ours = info.url() == target;
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
          started = started || ours;
        } else if (ours) {
          ended = true;
        } else if (!started) {
          // A load the last test left committing swallows one asked for
          // meanwhile, which then never starts: ask again.
          QMetaObject::invokeMethod(
              view->page(), [page = view->page(), target] { page->load(target); }, Qt::QueuedConnection);
        }
      });
  view->page()->load(target);
  const bool ok = WaitFor(
      [&] {
        if (!ended) return false;
        if (UrlOf(view) == url) return true;
        // A navigation the last test's page left behind (a pop-up folding
        // in) took the view over this load: load again.
        started = ended = false;
        view->page()->load(target);
        return false;
      },
      ms);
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
void ClearOutsideOpens() {
  S().outside.clear();
  // Each case gets the windows' full share of hand-overs again.
  for (QWidget* w : QApplication::allWidgets()) {
    if (auto* view = qobject_cast<BrowserView*>(w)) {
      if (auto client = std::dynamic_pointer_cast<BrowserClientBase>(view->Client()))
        client->ForgetHandOvers();
    }
  }
}

void AnswerNextBoxes(const QList<MessageBoxAnswer>& answers) { S().answers = answers; }
QList<MessageBoxRequest> BoxesShown() { return S().boxes; }
void ClearBoxes() { S().boxes.clear(); }

void AnswerPrompts(std::optional<QString> text) { S().promptAnswer = std::move(text); }
QList<TextRequest> PromptsShown() { return S().prompts; }

void AnswerSaveDialog(const QString& path) { S().savePath = path; }

void SetBoxHandler(std::function<MessageBoxAnswer(const MessageBoxRequest&)> handler) {
  S().boxHandler = std::move(handler);
}

void SetSaveDialogHandler(std::function<void(const SaveDialogRequest&, SaveDialogDone)> handler) {
  S().saveHandler = std::move(handler);
}
QList<SaveDialogRequest> SaveDialogsShown() { return S().saveDialogs; }

}  // namespace harness
