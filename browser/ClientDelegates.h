#pragma once

#include <QString>

// What a browser client reports to the window that owns it. The window sets
// itself as its client's delegate and clears that before it goes.
// One rule for every call: the client makes it at once, on the window
// thread, inside the engine notification that caused it; a client never
// posts. A window that opens or closes windows in answer (a game window for
// a followed link) posts that to its own loop.

class BrowserClientDelegate {
 public:
  virtual ~BrowserClientDelegate() = default;
  // A page's address for the user's own browser, let through the hand-over rules.
  virtual void OnOpenOutside(const QString& url) = 0;
};

class PortalClientDelegate : public BrowserClientDelegate {
 public:
  // A game link was followed; the portal's page stays where it is.
  virtual void OnGameLinkFollowed(const QString& url) = 0;
  // The pointer is on a game link (true) or has left the links.
  virtual void OnGameLinkHovered(bool onGameLink) = 0;
};

class GameClientDelegate : public BrowserClientDelegate {
 public:
  // The window's own page took (true) or gave back the whole screen.
  virtual void OnPageFullscreen(bool on) = 0;
};
