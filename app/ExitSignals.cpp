/*
 * Carries an exit signal out of the handler into the Qt event loop: the handler records it and
 * writes one byte to a pipe, and a notifier on the read end calls `quit`. The application object
 * must exist first, as it owns the notifier.
 */
#include "app/ExitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>

#include "platform/Trace.h"

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_received = 0;

// Async-signal-safe only: write() to the pipe, or the default action.
void OnExitSignal(int sig) {
  if (g_received) {
    // The user asked twice: no more waiting for the engine.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    // The raised signal is blocked while the handler runs, so its default action strikes on
    // return.
    return;
  }
  g_received = sig;
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(sig);
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

void InstallExitSignals(std::function<void()> quit) {
  if (g_pipe[0] >= 0) return;
  // Non-blocking, so the handler can't stall on a write and the draining loop ends once the pipe
  // is empty.
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    Trace(QStringLiteral("VexaClient: no pipe for the exit signals; they end the run at once\n"));
    return;
  }
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, quit = std::move(quit)] {
    unsigned char byte = 0;
    while (::read(g_pipe[0], &byte, 1) == 1) {
    }
    notifier->setEnabled(false);
    Trace(QStringLiteral("VexaClient: signal %1, ending the run\n").arg(static_cast<int>(g_received)));
    if (quit) quit();
  });
  struct sigaction action = {};
  action.sa_handler = OnExitSignal;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) sigaddset(&action.sa_mask, s);
  action.sa_flags = SA_RESTART;
  for (int s : kSignals) ::sigaction(s, &action, nullptr);
}
