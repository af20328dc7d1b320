/*
 * Settles which launcher keeps a profile and lets the loser wake the winner over a local socket. A
 * Ready claim starts listening, and the event loop then serves each connection; an InUse claim
 * makes this process the client, which blocks until it is answered or out of time. A claim in
 * another state is returned without listening.
 */
#include "app/HandOver.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "app/HandOverRules.h"
#include "platform/Desktop.h"
#include "platform/ProfileFolder.h"
#include "platform/Trace.h"

namespace {

constexpr int kAnswerWithinMs = 10000;
constexpr int kIdleConnectionMs = 5000;
constexpr int kConnectWithinMs = 3000;
constexpr int kConnectRetryMs = 100;

void RaiseLauncherWindow() {
  const QWidgetList widgets = QApplication::topLevelWidgets();
  QList<TopWindow> windows;
  for (QWidget* w : widgets) {
    const QString name = w->objectName();
    const TopWindowKind kind = name == QLatin1String("portal") ? TopWindowKind::Portal
                               : name == QLatin1String("game") ? TopWindowKind::Game
                                                               : TopWindowKind::Other;
    windows.push_back({kind, w->isVisible()});
  }
  // The answer indexes `widgets` too, because the loop above adds exactly one entry per widget in
  // the same order.
  const int chosen = WindowToRaise(windows);
  if (chosen < 0) return;
  QWidget* w = widgets.at(chosen);
  // Clears just the minimized flag, so a maximized window comes back maximized.
  w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
  w->show();
  w->raise();
  w->activateWindow();
}

void Serve(QLocalSocket* socket) {
  // Counts from the accept and is not restarted by arriving data, so a slow sender is cut off
  // after five seconds as well.
  QTimer::singleShot(kIdleConnectionMs, socket, &QLocalSocket::abort);
  QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  // Shared with the handler so that a request split into "rai" and "se\n" is joined across two
  // calls.
  auto received = std::make_shared<QByteArray>();
  QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, received] {
    // Reads no more than is left of the 16 bytes; with 10 held, at most 6 are taken.
    received->append(socket->read(kMaxHandOverLine - received->size()));
    bool raise = false;
    if (!HandOverLineDone(*received, &raise)) return;
    if (!raise) {
      socket->abort();
      return;
    }
    RaiseLauncherWindow();
    socket->write(kRaisedAnswer);
    // Lets the answer written above go out before closing, which abort() would not.
    socket->disconnectFromServer();
  });
}

void Listen(const QString& socketPath) {
  if (socketPath.isEmpty()) return;
  auto* server = new QLocalServer(qApp);
  // This process holds the profile's lock: a socket left there is stale.
  QLocalServer::removeServer(socketPath);
  if (!server->listen(socketPath)) {
    delete server;
    return;
  }
  QObject::connect(server, &QLocalServer::newConnection, server, [server] {
    while (QLocalSocket* socket = server->nextPendingConnection()) Serve(socket);
  });
}

}  // namespace

bool AskRunningLauncherToRaise(const QString& socketPath, int timeoutMs) {
  if (socketPath.isEmpty()) return false;
  // Both clocks start here: with 10000 ms in all, a connection made after 2000 ms leaves about
  // 8000 ms for the answer.
  const QDeadlineTimer deadline(timeoutMs);
  QLocalSocket socket;
  // Started at the same moment, the other launcher may hold the profile a
  // moment before it listens.
  const QDeadlineTimer connectBy(qMin(timeoutMs, kConnectWithinMs));
  for (;;) {
    socket.connectToServer(socketPath);
    if (socket.waitForConnected(static_cast<int>(connectBy.remainingTime()))) break;
    if (connectBy.hasExpired()) return false;
    QThread::msleep(kConnectRetryMs);
  }
  socket.write(kRaiseRequest);
  QByteArray answer;
  while (!answer.contains('\n') && answer.size() < kMaxHandOverLine) {
    if (!socket.bytesAvailable() && !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
      break;
    answer += socket.read(kMaxHandOverLine);
  }
  // A partial answer, left by a timeout or a closed connection, fails this comparison and counts
  // as no answer.
  return answer == QByteArray(kRaisedAnswer);
}

std::optional<ProfileClaim> ClaimProfileOrHandOver(Desktop& desktop, const QString& cachePath) {
  const ProfileClaim claim = ClaimProfileFolder(cachePath);
  if (claim.state == ProfileState::Ready) Listen(HandOverSocketPath(claim.path));
  if (claim.state != ProfileState::InUse) return claim;
  if (AskRunningLauncherToRaise(HandOverSocketPath(claim.path), kAnswerWithinMs)) {
    Trace(kHandedOverTrace);
    return std::nullopt;
  }
  Trace(kNotHandedOverTrace);
  ShowMessageBox(desktop, NoticeBox(nullptr, kAlreadyRunningText, MessageBoxButtons::Ok));
  return std::nullopt;
}
