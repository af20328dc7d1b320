// The floor: the least a program needs to show the mini page with the same
// engine set-up as the launcher. Anything the launcher spends above this is
// its own cost.
//
// stderr: one line on the window's first paint.
// stdin, one command a line:
//   go URL        load URL in the view
//   rects SEL...  print "RECTS {json}" on stdout: page boxes [left, top, width,
//                 height] of the first element matching each CSS selector (the
//                 harness clicks there in every program)
//   size W H      resize the window and its view to W x H
//   quit
//
// --new-window: a link followed in the first window opens in a window of its
// own instead, shown at once over the screen's work area with a new view below
// a 30-pixel strip, the way the launcher opens a game window. The first window
// stays as it is.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QQuickWindow>
#include <QScreen>
#include <QSocketNotifier>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The launcher's own engine switches, appended after the environment's.
const char* const kEngineSwitches[] = {
    "--device-scale-factor=1",
    "--no-proxy-server",
    "--enable-npapi",
    "--disable-web-security",
    "--allow-outdated-plugins",
    "--ppapi-flash-version=32.0.0.453",
    "--ppapi-flash-path=pepflashplayer64_32_0_0_453.dll",
};

// The view covers the whole window, so the window itself never paints: the
// first paint event of any widget in it is the window's first paint. The
// filter removes itself after that.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(QWidget* window) : m_window(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == m_window) {
      static const char line[] = "vexa_bench_floor: first paint\n";
      // One unbuffered write: the harness timestamps the line on arrival.
      [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, line, sizeof line - 1);
      QCoreApplication::instance()->removeEventFilter(this);
    }
    return false;
  }

 private:
  QWidget* m_window;
};

QString RectsScript(const QStringList& selectors) {
  QString list;
  for (const QString& s : selectors) list += QLatin1Char('"') + s + QStringLiteral("\",");
  return QStringLiteral(
             "JSON.stringify(Object.fromEntries([%1].map(function (s) {"
             "  var e = document.querySelector(s); if (!e) return [s, null];"
             "  var r = e.getBoundingClientRect();"
             "  return [s, [r.left + scrollX, r.top + scrollY, r.width, r.height]]; })))")
      .arg(list);
}

// The launcher's graphics rule: GL (Mesa's software driver without a GPU)
// with the context shared with the engine, unless QT_XCB_GL_INTEGRATION=none
// turned it off; and, without a GPU render node, the engine's GPU list set
// aside so that WebGL runs on that software GL, with frames composited in
// software and the views drawing them without GL (set once the profile has
// made the engine's context). "--gl" is accepted for older command lines and
// changes nothing.
void ConfigureGraphics() {
  if (qgetenv("QT_XCB_GL_INTEGRATION").trimmed() == "none") {
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  } else {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  }
}

// Followed links open in new windows (--new-window); the windows are kept in
// `windows`, which must go before the profile.
class NewWindowPage : public QWebEnginePage {
 public:
  NewWindowPage(QWebEngineProfile* profile, QObject* parent, std::vector<std::unique_ptr<QWidget>>& windows)
      : QWebEnginePage(profile, parent), m_windows(windows) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    if (!isMainFrame || type != NavigationTypeLinkClicked) return true;
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    const QScreen* screen = QGuiApplication::primaryScreen();
    window->setGeometry(screen ? screen->availableGeometry() : QRect(0, 0, 1600, 900));
    auto* view = new QWebEngineView(profile(), window.get());
    view->setGeometry(0, 30, window->width(), window->height() - 30);
    window->show();
    view->load(url);
    m_windows.push_back(std::move(window));
    return false;
  }

 private:
  std::vector<std::unique_ptr<QWidget>>& m_windows;
};

bool HasGpuRenderNode() {
  return !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
}

}  // namespace

int main(int argc, char** argv) {
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  for (const char* s : kEngineSwitches) flags += QByteArray(" ") + s;
  if (!HasGpuRenderNode()) flags += " --ignore-gpu-blocklist --disable-gpu-compositing";
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
  ConfigureGraphics();
  QApplication app(argc, argv);

  QStringList args = QCoreApplication::arguments();
  args.removeAll(QStringLiteral("--gl"));
  const bool openInNewWindows = args.removeAll(QStringLiteral("--new-window")) > 0;
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: vexa_bench_floor [--gl] [--new-window] URL [PROFILE_DIR]\n");
    return 2;
  }
  const QString store =
      args.size() > 2 ? args.at(2) : QDir::homePath() + QStringLiteral("/.vexa-bench-floor");
  QDir().mkpath(store);
  auto* profile = new QWebEngineProfile(QStringLiteral("Floor"), &app);
  profile->setPersistentStoragePath(store);
  profile->setCachePath(store);
  profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
  if (!HasGpuRenderNode()) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

  std::vector<std::unique_ptr<QWidget>> opened;  // before the window: its page refers to it
  QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
  window.setGeometry(0, 0, 636, 418);
  auto* view = new QWebEngineView(profile, &window);
  if (openInNewWindows) view->setPage(new NewWindowPage(profile, view, opened));
  view->setGeometry(0, 0, 636, 418);
  FirstPaint firstPaint(&window);
  app.installEventFilter(&firstPaint);
  view->load(QUrl(args.at(1)));
  window.show();

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QByteArray pending;
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    char buf[4096];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
      input.setEnabled(false);  // no more commands; keep running until killed
      return;
    }
    pending.append(buf, n);
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
      const QString line = QString::fromUtf8(pending.left(end)).trimmed();
      pending.remove(0, end + 1);
      const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
      if (words.isEmpty()) continue;
      if (words[0] == QLatin1String("go") && words.size() == 2) {
        view->load(QUrl(words[1]));
      } else if (words[0] == QLatin1String("rects")) {
        view->page()->runJavaScript(RectsScript(words.mid(1)), [](const QVariant& v) {
          std::printf("RECTS %s\n", v.toString().toUtf8().constData());
          std::fflush(stdout);
        });
      } else if (words[0] == QLatin1String("size") && words.size() == 3) {
        const QSize size(words[1].toInt(), words[2].toInt());
        if (!size.isEmpty()) {
          window.resize(size);
          view->resize(size);
        }
      } else if (words[0] == QLatin1String("quit")) {
        QCoreApplication::quit();
      }
    }
  });
  return app.exec();  // the window, and so the view, goes before the profile
}
