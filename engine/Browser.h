#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class BrowserClient;
class ProcessMessage;

enum class ProcessId { Browser, Renderer };

// Identifies a browser's window for as long as the run lasts; never reused.
using WindowHandle = quint64;

// One embedded browser. A handle may outlive its browser: calls on a closed
// browser do nothing and queries answer empty.
class Browser {
 public:
  virtual ~Browser() = default;

  virtual WindowHandle GetWindowHandle() const = 0;
  virtual bool IsPopup() const = 0;
  virtual bool HasDocument() const = 0;
  virtual QString GetMainFrameUrl() const = 0;

  // The user's reload.
  virtual void Reload() = 0;
  // The reload that brings back a page whose renderer died; from the
  // window's loop, never inside the engine's notification.
  virtual void ReloadAfterCrash() = 0;
  virtual void GoBack() = 0;
  virtual void LoadUrlInMainFrame(const QString& url) = 0;
  // The engine offers no frame API: the focused frame is the main frame.
  virtual void LoadUrlInFocusedFrame(const QString& url) = 0;
  virtual void ExecuteJavaScriptInMainFrame(const QString& code) = 0;
  virtual void CloseBrowser() = 0;
  // Opens the developer tools in a window of their own served by `client`,
  // or brings them forward when they are open already.
  virtual void ShowDevTools(const std::shared_ptr<BrowserClient>& client) = 0;
  // To the other side of this browser (page side or browser side); delivered
  // later, as a queued call, never inside the sender's call.
  virtual void SendProcessMessage(ProcessId target, const ProcessMessage& message) = 0;
  // When the user last pressed a mouse button or key in this browser's view
  // (SteadyClockMs), < 0 never. Only real input counts: nothing a page does.
  virtual qint64 LastUserInputMs() const { return -1; }
  // Whether a navigation to `url` now is the result of the player's own
  // click on a link or a form's submit button in this browser's page, not
  // of a script (which may run after a click, too).
  virtual bool FollowsLinkActivation(const QString& url) const {
    (void)url;
    return false;
  }
  // The engine refuses the page's pop-ups by itself for `ms` (at most
  // kPopupHoldMaxMs), before it has made anything for them: a page opening
  // them in a loop then costs little.
  virtual void HoldPopups(qint64 ms) { (void)ms; }
  // Takes the page out of fullscreen, where it is. (Esc frees a locked
  // pointer in the engine itself.)
  virtual void ExitFullscreen() = 0;
  // The page's zoom, 1 for 100 %.
  virtual double ZoomFactor() const { return 1.0; }
  virtual void SetZoomFactor(double factor) { (void)factor; }
};

using BrowserPtr = std::shared_ptr<Browser>;

inline constexpr qint64 kPopupHoldMaxMs = 1000;
