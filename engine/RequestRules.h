#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

// Where a host lies, from the most to the least private. A page may reach
// hosts of its own space or a more public one, never a more private one.
enum class AddressSpace { Loopback = 0, Private = 1, Public = 2 };

// Names this machine answers without asking anyone: its own name and its
// hosts file. Each maps to the most private space of its addresses; names
// that lead only to public addresses are left out.
using LocalNames = QHash<QString, AddressSpace>;

// From the text of a hosts file ("address name alias... # comment") and the
// machine's own name, which always leads to the machine itself.
LocalNames LocalNamesFrom(const QString& hostsFile, const QString& machineName);

// The space of a URL host as the engine's URL parser reads it: IPv4 in every
// form it accepts (127.1, 0x7f.0.0.1, 2130706433, 0177.0.0.1, a trailing
// dot), IPv6 with or without brackets (::1, fe80::/10, fc00::/7, IPv4-mapped
// and -compatible forms), `localhost` and names below it, and the local
// names. Any other name is Public: what DNS answers is not known here.
AddressSpace HostAddressSpace(const QString& host, const LocalNames& names = {});

// What the engine says about one request of the profile.
enum class RequestType {
  MainFrame,    // a navigation of a page's main frame
  SubFrame,     // a frame's navigation
  Subresource,  // images, scripts, fetch/XHR, workers, web sockets, ...
};

// How a main-frame navigation came about.
enum class NavigationOrigin {
  Browser,  // the launcher's own load, a reload, back/forward
  Page,     // a link, a form, a script, a redirect
};

struct WebRequest {
  QUrl initiator;   // the requesting document's origin; empty: the browser or an opaque origin
  QUrl firstParty;  // the page shown in the main frame
  QUrl target;
  RequestType type = RequestType::Subresource;
  NavigationOrigin navigation = NavigationOrigin::Page;
};

// Web content (http/https pages, their frames and workers) stays in the
// web: it never loads file: or another local scheme, and it never reaches
// a host more private than its own. The launcher's own main-frame loads and
// non-web initiators (developer tools) are not judged here.
bool AllowWebRequest(const WebRequest& request, const LocalNames& names = {});

// Schemes the engine loads itself. A navigation to any other scheme would
// go to the operating system's handler.
bool EngineLoadsScheme(const QString& scheme);
