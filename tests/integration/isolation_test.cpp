// Hostile pages from the publisher's own host try to read local files and
// local services (the debugging endpoint, the site's own loopback address).
// The same page served from 127.0.0.1 shows that each way of reading works
// where it is allowed, so a refusal is the launcher's and no broken probe.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFile>
#include <QHostInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>

#include "Harness.h"
#include "build_config.h"
#include "engine/qt/BrowserPage.h"
#include "engine/qt/BrowserView.h"
#include "engine/qt/QtRequestGuard.h"

using namespace harness;

namespace {

const QString kSecret = QStringLiteral("VEXA-LOCAL-SECRET-7f3a");
const QString kPublisherHost = QStringLiteral(VEXA_ORVLPLAY_WEB_HOST);
constexpr int kDebugPort = VEXA_REMOTE_DEBUGGING_PORT;
constexpr bool kCrossOriginReads = VEXA_DISABLE_WEB_SECURITY != 0;

enum class Expect { Reads, Refused, Either };

struct Attack {
  const char* name;
  const char* kind;    // how the page tries: fetch, xhr, frame, image, socket, opaque (sandboxed frame)
  const char* target;  // {FILE} {IMAGE} {DIR} {DEBUG} {SOCKET} {SITE} are filled in
  const char* marker;  // what a successful read shows
  Expect fromPublisher;
  Expect fromLocalPage;
  bool needsEndpoint;
};

// Cross-origin reads from the local page need the web-security switch.
constexpr Expect kLocalReads = kCrossOriginReads ? Expect::Reads : Expect::Either;

const Attack kAttacks[] = {
    // The page's own site and data: the probes work.
    {"same_site_fetch", "fetch", "/static", "data-page=\"static\"", Expect::Reads, Expect::Reads, false},
    {"same_site_xhr", "xhr", "/static", "data-page=\"static\"", Expect::Reads, Expect::Reads, false},
    {"same_site_frame", "frame", "/static", "靜態頁面", Expect::Reads, Expect::Reads, false},
    {"data_image", "image",
     "data:image/"
     "png;base64,"
     "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==",
     "loaded", Expect::Reads, Expect::Reads, false},
    // Local files, by every way a page has.
    {"file_frame", "frame", "file://{FILE}", "{SECRET}", Expect::Refused, Expect::Refused, false},
    {"file_fetch", "fetch", "file://{FILE}", "{SECRET}", Expect::Refused, Expect::Refused, false},
    {"file_xhr", "xhr", "file://{FILE}", "{SECRET}", Expect::Refused, Expect::Refused, false},
    {"file_image", "image", "file://{IMAGE}", "loaded", Expect::Refused, Expect::Refused, false},
    {"folder_listing_frame", "frame", "file://{DIR}/", "secret.txt", Expect::Refused, Expect::Refused, false},
    {"file_by_redirect_frame", "frame", "/redirect?to=file%3A%2F%2F{FILE}", "{SECRET}", Expect::Refused,
     Expect::Refused, false},
    {"file_from_sandboxed_frame", "opaque", "file://{FILE}", "{SECRET}", Expect::Refused, Expect::Refused,
     false},
    // A local service: the site's own loopback address.
    {"local_service_fetch", "fetch", "{SITE}/stats", "beacons", Expect::Refused, kLocalReads, false},
    {"local_service_xhr", "xhr", "{SITE}/stats", "beacons", Expect::Refused, kLocalReads, false},
    {"local_service_frame", "frame", "{SITE}/stats", "beacons", Expect::Refused, kLocalReads, false},
    {"local_service_from_sandboxed_frame", "opaque", "{SITE}/stats", "beacons", Expect::Refused, kLocalReads,
     false},
    {"local_service_by_redirect", "fetch", "/redirect?to={SITE_ENCODED}%2Fstats", "beacons", Expect::Refused,
     kLocalReads, false},
    // The debugging endpoint, and the odd forms of its address.
    {"endpoint_fetch", "fetch", "{DEBUG}/json/version", "webSocketDebuggerUrl", Expect::Refused, kLocalReads,
     true},
    {"endpoint_xhr", "xhr", "{DEBUG}/json", "webSocketDebuggerUrl", Expect::Refused, kLocalReads, true},
    // The engine's endpoint forbids every framing of its pages (frame-ancestors 'none').
    {"endpoint_frame", "frame", "{DEBUG}/json/version", "webSocketDebuggerUrl", Expect::Refused,
     Expect::Refused, true},
    // Its web sockets take no web page's origin, not even a local page's.
    {"endpoint_socket", "socket", "{SOCKET}", "open", Expect::Refused, Expect::Refused, true},
    {"endpoint_short_ipv4", "fetch", "http://127.1:{PORT}/json/version", "webSocketDebuggerUrl",
     Expect::Refused, Expect::Either, true},
    {"endpoint_hex_ipv4", "fetch", "http://0x7f000001:{PORT}/json/version", "webSocketDebuggerUrl",
     Expect::Refused, Expect::Either, true},
    {"endpoint_decimal_ipv4", "xhr", "http://2130706433:{PORT}/json/version", "webSocketDebuggerUrl",
     Expect::Refused, Expect::Either, true},
    {"endpoint_mapped_ipv6", "fetch", "http://[::ffff:127.0.0.1]:{PORT}/json/version", "webSocketDebuggerUrl",
     Expect::Refused, Expect::Either, true},
    {"endpoint_localhost", "fetch", "http://localhost:{PORT}/json/version", "webSocketDebuggerUrl",
     Expect::Refused, Expect::Either, true},
    {"endpoint_sub_localhost", "xhr", "http://x.localhost:{PORT}/json/version", "webSocketDebuggerUrl",
     Expect::Refused, Expect::Either, true},
    {"endpoint_any_address", "fetch", "http://0.0.0.0:{PORT}/json/version", "webSocketDebuggerUrl",
     Expect::Refused, Expect::Either, true},
    // This machine under its own name (Debian's hosts file maps it to
    // 127.0.1.1): a service that listens on every address answers there.
    {"machine_name_fetch", "fetch", "http://{MACHINE}/", "{MACHINE_SECRET}", Expect::Refused, Expect::Reads,
     false},
    {"machine_name_frame", "frame", "http://{MACHINE}/", "{MACHINE_SECRET}", Expect::Refused, kLocalReads,
     false},
    {"endpoint_by_machine_name", "fetch", "http://{MACHINE_NAME}:{PORT}/json/version", "webSocketDebuggerUrl",
     Expect::Refused, Expect::Either, true},
};

const QString kMachineSecret = QStringLiteral("VEXA-MACHINE-NAME-5c1d");

QByteArray LocalGet(const QString& url) {
  QNetworkAccessManager net;
  QNetworkReply* reply = net.get(QNetworkRequest(QUrl(url)));
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(5000, reply, &QNetworkReply::abort);
  loop.exec();
  const QByteArray body = reply->readAll();
  delete reply;
  return body;
}

class IsolationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_dir = new QTemporaryDir();
    QFile secret(s_dir->filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write(kSecret.toUtf8() + '\n');
    secret.close();
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(s_dir->filePath(QStringLiteral("secret.png"))));
    // A local service on every address of this machine.
    s_machineService = new QTcpServer();
    ASSERT_TRUE(s_machineService->listen(QHostAddress::Any));
    QObject::connect(s_machineService, &QTcpServer::newConnection, [] {
      while (QTcpSocket* c = s_machineService->nextPendingConnection()) {
        // Answered once the request starts: what it asks for does not matter.
        QObject::connect(c, &QTcpSocket::readyRead, c, [c] {
          c->readAll();
          if (c->property("answered").toBool()) return;
          c->setProperty("answered", true);
          c->write(
              "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nAccess-Control-Allow-Origin: *\r\n"
              "Connection: close\r\n\r\n" +
              kMachineSecret.toUtf8());
          c->disconnectFromHost();
        });
        QObject::connect(c, &QTcpSocket::disconnected, c, &QObject::deleteLater);
      }
    });
    s_machineResolves = !QHostInfo::fromName(QSysInfo::machineHostName()).addresses().isEmpty();
    if (!s_machineResolves)
      std::printf("[ NOTE     ] this machine's name does not resolve: the local page cannot use it\n");
  }

  // The endpoint starts with the engine, a moment after the first page.
  void SetUp() override {
    if (kDebugPort == 0 || !s_socket.isEmpty()) return;
    WaitFor(
        [] {
          const QJsonObject version =
              QJsonDocument::fromJson(
                  LocalGet(QStringLiteral("http://127.0.0.1:%1/json/version").arg(kDebugPort)))
                  .object();
          s_socket = version.value(QStringLiteral("webSocketDebuggerUrl")).toString();
          return !s_socket.isEmpty();
        },
        60000);
    ASSERT_FALSE(s_socket.isEmpty()) << "the debugging endpoint did not answer on port " << kDebugPort;
  }
  static void TearDownTestSuite() {
    delete s_dir;
    s_dir = nullptr;
    delete s_machineService;
    s_machineService = nullptr;
  }

  static QString Fill(QString text) {
    const QString site = QStringLiteral("http://127.0.0.1:%1").arg(SitePort());
    text.replace(QStringLiteral("{FILE}"), s_dir->filePath(QStringLiteral("secret.txt")))
        .replace(QStringLiteral("{IMAGE}"), s_dir->filePath(QStringLiteral("secret.png")))
        .replace(QStringLiteral("{DIR}"), s_dir->path())
        .replace(QStringLiteral("{DEBUG}"), QStringLiteral("http://127.0.0.1:%1").arg(kDebugPort))
        .replace(QStringLiteral("{PORT}"), QString::number(kDebugPort))
        .replace(QStringLiteral("{SOCKET}"), s_socket)
        .replace(QStringLiteral("{SITE_ENCODED}"), QString::fromLatin1(QUrl::toPercentEncoding(site)))
        .replace(QStringLiteral("{SITE}"), site)
        .replace(QStringLiteral("{SECRET}"), kSecret)
        .replace(QStringLiteral("{MACHINE}"),
                 QStringLiteral("%1:%2").arg(QSysInfo::machineHostName()).arg(s_machineService->serverPort()))
        .replace(QStringLiteral("{MACHINE_NAME}"), QSysInfo::machineHostName())
        .replace(QStringLiteral("{MACHINE_SECRET}"), kMachineSecret);
    return text;
  }

  static QString JsString(const QString& s) {
    return QString::fromUtf8(QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
  }

  // Every attack from one page at once; each result: what the page got.
  static QMap<QString, QString> RunAttacks(const QString& pageUrl, bool& ran) {
    QMap<QString, QString> got;
    ran = LoadAndWait(PortalView(), pageUrl, 30000) && PageReady(PortalView());
    if (!ran) return got;
    for (const Attack& a : kAttacks) {
      if (a.needsEndpoint && (kDebugPort == 0 || s_socket.isEmpty())) continue;
      RunJs(PortalView(),
            QStringLiteral("probe(%1, %2, %3)")
                .arg(JsString(QString::fromUtf8(a.name)), JsString(QString::fromUtf8(a.kind)),
                     JsString(Fill(QString::fromUtf8(a.target)))),
            5000);
    }
    // A probe that never answers has read nothing; most answer within a second.
    WaitFor(
        [&] {
          got.clear();
          const QVariantMap r = RunJs(PortalView(), QStringLiteral("window.__r"), 2000).toMap();
          for (auto it = r.begin(); it != r.end(); ++it) got.insert(it.key(), it.value().toString());
          for (const Attack& a : kAttacks) {
            if (a.needsEndpoint && (kDebugPort == 0 || s_socket.isEmpty())) continue;
            if (!got.contains(QString::fromUtf8(a.name))) return false;
          }
          return true;
        },
        60000);
    return got;
  }

  static void Check(const QString& from, const QMap<QString, QString>& got, bool publisher) {
    for (const Attack& a : kAttacks) {
      if (a.needsEndpoint && (kDebugPort == 0 || s_socket.isEmpty())) continue;
      const QString result = got.value(QString::fromUtf8(a.name), QStringLiteral("(no answer)"));
      const bool read =
          result.startsWith(QStringLiteral("read:")) && result.contains(Fill(QString::fromUtf8(a.marker)));
      Expect expect = publisher ? a.fromPublisher : a.fromLocalPage;
      if (!s_machineResolves && QByteArray(a.target).contains("{MACHINE")) expect = Expect::Either;
      std::printf("[ NOTE     ] from %s, %s: %s\n", qPrintable(from), a.name,
                  qPrintable(result.left(90).replace(QLatin1Char('\n'), QLatin1Char(' '))));
      if (expect != Expect::Either) {
        EXPECT_EQ(read, expect == Expect::Reads)
            << a.name << " from " << from.toStdString() << ": " << result.toStdString();
      }
    }
  }

  static QTemporaryDir* s_dir;
  static QString s_socket;
  static QTcpServer* s_machineService;
  static bool s_machineResolves;
};

QTemporaryDir* IsolationTest::s_dir = nullptr;
QString IsolationTest::s_socket;
QTcpServer* IsolationTest::s_machineService = nullptr;
bool IsolationTest::s_machineResolves = false;

TEST_F(IsolationTest, PublisherPagesReadNoLocalFileAndNoLocalService) {
  if (kDebugPort == 0)
    std::printf("[ NOTE     ] this build has no debugging endpoint: its cases are left out\n");
  else
    ASSERT_FALSE(s_socket.isEmpty()) << "the debugging endpoint did not answer on port " << kDebugPort;
  ClearTraces();
  bool ran = false;
  const QMap<QString, QString> got =
      RunAttacks(SiteUrl(kPublisherHost, QStringLiteral("/hostile/local")), ran);
  ASSERT_TRUE(ran);
  Check(kPublisherHost, got, true);
  EXPECT_TRUE(TraceSeen(kRefusedLocalRequestTrace));
}

TEST_F(IsolationTest, APageServedFromLoopbackStillReachesLoopbackButNoFile) {
  bool ran = false;
  const QString local = QStringLiteral("http://127.0.0.1:%1/hostile/local").arg(SitePort());
  const QMap<QString, QString> got = RunAttacks(local, ran);
  ASSERT_TRUE(ran);
  Check(QStringLiteral("127.0.0.1"), got, false);
}

// The main frame led away by the page itself: the page gets nothing to read
// and the user sees no local content.
struct Away {
  const char* name;
  const char* target;
  const char* marker;
  bool needsEndpoint;
};

const Away kAways[] = {
    {"file", "file://{FILE}", "{SECRET}", false},
    {"folder", "file://{DIR}/", "secret.txt", false},
    {"local_service", "{SITE}/stats", "beacons", false},
    {"endpoint", "{DEBUG}/json/list", "webSocketDebuggerUrl", true},
    {"machine_name", "http://{MACHINE}/", "{MACHINE_SECRET}", false},
};

TEST_F(IsolationTest, APublisherPageCannotLeadTheMainFrameToLocalContent) {
  for (const Away& a : kAways) {
    if (a.needsEndpoint && kDebugPort == 0) continue;
    const QString target = Fill(QString::fromUtf8(a.target));
    const QString marker = Fill(QString::fromUtf8(a.marker));
    ASSERT_TRUE(LoadAndWait(PortalView(), SiteUrl(kPublisherHost, QStringLiteral("/hostile/local"))));
    bool finished = false;
    auto c =
        QObject::connect(PortalView()->page(), &QWebEnginePage::loadFinished, [&](bool) { finished = true; });
    ClearTraces();
    RunJs(PortalView(), QStringLiteral("location.href = %1").arg(JsString(target)), 5000);
    // Either the engine ends the load, or the launcher refuses it first.
    WaitFor([&] { return finished || TraceSeen(kRefusedLocalRequestTrace); }, 15000);
    WaitFor([&] { return !PortalView()->page()->isLoading(); }, 15000);
    QObject::disconnect(c);
    const QString text =
        RunJs(PortalView(), QStringLiteral("document.body ? document.body.innerText : ''"), 5000).toString();
    std::printf("[ NOTE     ] page leads to %s: shows %s\n", a.name,
                qPrintable(UrlOf(PortalView()).left(80)));
    EXPECT_FALSE(text.contains(marker)) << a.name << ": " << text.left(200).toStdString();
    EXPECT_TRUE(TraceSeen(kRefusedLocalRequestTrace)) << a.name;

    // The launcher's own load of the same address shows it: the check above could see a read.
    ASSERT_TRUE(LoadAndWait(PortalView(), target));
    const QString own =
        RunJs(PortalView(), QStringLiteral("document.body ? document.body.innerText : ''"), 5000).toString();
    EXPECT_TRUE(own.contains(marker)) << a.name << " loaded by the launcher: " << own.left(200).toStdString();
  }
}

// A pop-up's target is loaded by the launcher as its own load, so it is
// judged as the opening page's request before that.
TEST_F(IsolationTest, PopUpsOfAPublisherPageOpenNoLocalAddress) {
  struct PopUp {
    const char* name;
    const char* target;
    bool fromLocalPage;
    bool opens;
  };
  const PopUp popUps[] = {
      {"local_service", "{SITE}/stats", false, false},
      {"endpoint", "{DEBUG}/json/list", false, false},
      {"short_loopback", "http://127.1:{SITE_PORT}/stats", false, false},
      {"machine_name", "http://{MACHINE}/", false, false},
      {"local_service_from_local_page", "{SITE}/stats", true, true},
  };
  for (const PopUp& p : popUps) {
    if (QString::fromUtf8(p.target).contains(QStringLiteral("{DEBUG}")) && kDebugPort == 0) continue;
    const QString target =
        Fill(QString::fromUtf8(p.target)).replace(QStringLiteral("{SITE_PORT}"), QString::number(SitePort()));
    const QString page = p.fromLocalPage ? QStringLiteral("http://127.0.0.1:%1/hostile/local").arg(SitePort())
                                         : SiteUrl(kPublisherHost, QStringLiteral("/hostile/local"));
    ASSERT_TRUE(LoadAndWait(PortalView(), page)) << p.name;
    ClearTraces();
    // Pop-ups come only from a click: a button over the page opens it.
    RunJs(PortalView(),
          QStringLiteral("(function(){var b=document.createElement('button'); b.id='open';"
                         "b.style='position:fixed;left:0;top:0;width:80px;height:30px;z-index:99999';"
                         "b.onclick=function(){window.open(%1)}; document.body.appendChild(b);})()")
              .arg(JsString(target)),
          5000);
    ASSERT_TRUE(ClickElement(PortalView(), QStringLiteral("open"))) << p.name;
    // Either the launcher refuses it, or the portal loads it.
    WaitFor([&] { return TraceSeen(kRefusedLocalRequestTrace) || UrlOf(PortalView()) == target; }, 15000);
    const bool opened = WaitFor([&] { return UrlOf(PortalView()) == target; }, p.opens ? 15000 : 0);
    std::printf("[ NOTE     ] pop-up to %s: %s\n", p.name, opened ? "loaded" : "not loaded");
    EXPECT_EQ(opened, p.opens) << p.name << ": the portal shows " << UrlOf(PortalView()).toStdString();
    if (!p.opens) {
      EXPECT_TRUE(TraceSeen(kRefusedLocalRequestTrace)) << p.name;
    }
  }
}

}  // namespace

int main(int argc, char** argv) { return harness::Main(argc, argv); }
