/*
 * Gives the engine its start-up switches and runs the page side of the login. A script's native
 * call passes through ExecuteNative to a handler, which asks BeginLogin for leave before it sends
 * a login. The answer arrives in OnProcessMessageReceived, where acceptance clears the page's
 * record. Those records are kept per window handle and are touched on the window thread only.
 */
#include "renderer/VexaCefRender.h"

#include <QDir>

#include "build_config.h"
#include "edition/Edition.h"
#include "engine/CommandLine.h"
#include "engine/ProcessMessage.h"
#include "platform/SteadyClock.h"
#include "platform/Trace.h"
#include "platform/WindowThread.h"
#include "renderer/LoginExchange.h"
#include "renderer/VexaCefV8Handler.h"

bool MachineHasGpuRenderNode() {
  // Device nodes are not regular files, so QDir lists them only with the System filter. A missing
  // folder gives an empty list, which means no GPU.
  return !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
}

VexaCefRender::VexaCefRender(Desktop* desktop)
    : m_gpuRenderNode(MachineHasGpuRenderNode()), m_desktop(desktop) {}

void VexaCefRender::OnBeforeCommandLineProcessing(const QString&, CommandLine& commandLine) {
  commandLine.AppendSwitchWithValue(QStringLiteral("--device-scale-factor"), QStringLiteral("1"));
  commandLine.AppendSwitch(QStringLiteral("no-proxy-server"));
  commandLine.AppendSwitch(QStringLiteral("--enable-npapi"));
  if (VEXA_DISABLE_WEB_SECURITY) commandLine.AppendSwitch(QStringLiteral("--disable-web-security"));
  commandLine.AppendSwitch(QStringLiteral("allow-outdated-plugins"));
  commandLine.AppendSwitchWithValue(QStringLiteral("ppapi-flash-version"), QStringLiteral("32.0.0.453"));
  commandLine.AppendSwitchWithValue(QStringLiteral("ppapi-flash-path"),
                                    QStringLiteral("pepflashplayer64_32_0_0_453.dll"));
  if (!m_gpuRenderNode) {
    // Real GPUs keep the engine's list of broken drivers.
    commandLine.AppendSwitch(QStringLiteral("ignore-gpu-blocklist"));
    // Qt WebEngine 6.10: GPU compositing without a GPU never reaches the
    // screen (the engine cannot import its buffers). On 6.4:
    // compositing each frame again through software GL costs more than
    // compositing it in software: a busy 2D canvas ran at about 1.6x the
    // frames per second without it.
    commandLine.AppendSwitch(QStringLiteral("disable-gpu-compositing"));
  }
}

QStringList VexaCefRender::BridgeHosts() const {
  const EditionProfile& p = ProfileFor(BuildEdition());
  return {p.WebHost, p.GameServerHost};
}

bool VexaCefRender::ServesBridgeOrigin(const QUrl& origin) const {
  return BridgeServesOrigin(origin, BridgeHosts());
}

// The engine gets this same object, so it must already be owned by a shared_ptr.
std::shared_ptr<RenderProcessHandler> VexaCefRender::GetRenderProcessHandler() { return shared_from_this(); }

void VexaCefRender::OnWebKitInitialized() { Trace(kWebKitInitializedTrace); }

void VexaCefRender::OnContextCreated(const BrowserPtr&) { Trace(kContextCreatedTrace); }

namespace {

// Calls without a browser share the record under handle 0.
WindowHandle HandleOf(const BrowserPtr& browser) { return browser ? browser->GetWindowHandle() : 0; }

}  // namespace

bool VexaCefRender::BeginLogin(const BrowserPtr& browser) {
  const qint64 now = SteadyClockMs();
  VEXA_ASSERT_WINDOW_THREAD();
  // The first login from a window inserts a fresh record, with no failures and no lock.
  LoginAttempts& attempts = m_logins[HandleOf(browser)];
  if (!MayAttemptLogin(attempts, now)) return false;
  // Counted before the answer is known: the third attempt within 30 seconds still goes ahead but
  // sets the lock, and a fourth is refused.
  attempts = AfterLoginAttempt(attempts, now);
  return true;
}

bool VexaCefRender::OnProcessMessageReceived(const BrowserPtr& browser, const ProcessMessage& message) {
  VEXA_ASSERT_WINDOW_THREAD();
  // Only an integer status of 0 clears the record. That lifts a lock too, so an accepted third
  // attempt undoes the one it set.
  if (MessageNameIs(message, "login_reply") && message.IsInt(0) && message.GetInt(0) == 0)
    m_logins.remove(HandleOf(browser));
  return HandleLoginReply(browser, message);
}

bool VexaCefRender::ExecuteNative(const BrowserPtr& browser, const QString& name,
                                  const QList<ScriptValue>& arguments, QVariant& retval) {
  // A false result means the handler does not know the call, and retval is left as it was.
  VexaCefV8Handler handler(shared_from_this());
  return handler.Execute(browser, name, arguments, retval);
}
