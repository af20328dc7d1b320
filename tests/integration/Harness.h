#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include "platform/Desktop.h"

class BrowserView;
class CVexaClientDlg;
class Engine;
class VexaGameView;
class QWidget;

// One engine per test process: the harness starts the demo site, then the
// program through its own start-up (CVexaClientApp::InitInstance) with a
// desktop that records and answers, and the tests drive its portal.
class QtEngine;

namespace harness {

// Runs the tests; `extraEngineArgs` go on the program's own command line.
// The engine runs without its GPU process unless `withGpu` (software GL on
// a machine without one), which WebGL needs.
int Main(int argc, char** argv, const QStringList& extraEngineArgs = {}, bool withGpu = false);

CVexaClientDlg* Portal();
// The program's engine.
Engine& TheEngine();
// The engine as built here, with its profile and its count of live views.
QtEngine& TheQtEngine();
// Live browser views, spares aside.
int LiveViews();
BrowserView* PortalView();
VexaGameView* LatestGameWindow();
// Waits until a game window is on screen (it shows once its page has
// loaded, or after a short wait); null when none comes.
VexaGameView* WaitForGameWindow(int ms = 15000);
BrowserView* ViewOf(QWidget* window);

// The user's reload of the view's page (as F5 or the menu's item): through
// its client, which also re-arms the automatic reload after a crash.
void ReloadByTheUser(BrowserView* view);

// Processes events until `done` holds or `ms` pass.
bool WaitFor(const std::function<bool()>& done, int ms = 15000);

// Runs a script in the main frame and waits for its value.
QVariant RunJs(BrowserView* view, const QString& code, int ms = 15000);
// A real click (a user gesture, as pop-ups need) in the middle of the
// element with this id, scrolled into view first.
bool ClickElement(BrowserView* view, const QString& id);
// Puts a link to `href` at the top of the page and clicks it (a download or
// navigation the user started).
bool ClickNewLink(BrowserView* view, const QString& href);
// A real press of the player's on the page's upper-left corner: a page's
// boxes may come again after it.
void PressInPage(BrowserView* view);
// Moves the pointer (no button) to the middle of that element.
bool HoverElement(BrowserView* view, const QString& id);
// The main frame's document has finished loading (asks the page once).
bool PageReady(BrowserView* view, int ms = 5000);
// Loads `url` and waits until the page has finished loading.
bool LoadAndWait(BrowserView* view, const QString& url, int ms = 15000);
bool WaitForUrl(BrowserView* view, const QString& url, int ms = 15000);
QString UrlOf(BrowserView* view);

// The build's settings the tests expect in addresses.
QString OrvlHost();
QString MoltHost();
QString GameServerHost();
QString OrvlFanPage();
// The engine's remote-debugging port; 0 when the build has none.
int DebugPort();

// The demo site.
QString SiteUrl(const QString& host, const QString& path);  // http://host/path (mapped)
// The site's own port on 127.0.0.1.
int SitePort();
int Beacons(const QString& pageId);
void ResetStats();

// Recorded facilities.
QStringList Traces();
void ClearTraces();
bool TraceSeen(const QString& text);
int TraceCount(const QString& text);

struct OutsideOpen {
  QString url;
};
QList<OutsideOpen> OutsideOpens();
// Also gives every window its full share of hand-overs again.
void ClearOutsideOpens();

// Answers the next boxes in order; a box without an answer gets No/Ok.
void AnswerNextBoxes(const QList<MessageBoxAnswer>& answers);
QList<MessageBoxRequest> BoxesShown();
void ClearBoxes();

// A page's prompts are answered with `text`, or cancelled without one; the
// requests are kept.
void AnswerPrompts(std::optional<QString> text);
QList<TextRequest> PromptsShown();

// The save dialog answers with this path ("" cancels); the requests are kept.
void AnswerSaveDialog(const QString& path);
QList<SaveDialogRequest> SaveDialogsShown();

// Waiting boxes go to `handler` instead of the recording answers while it is
// set; an empty one puts those back.
void SetBoxHandler(std::function<MessageBoxAnswer(const MessageBoxRequest&)> handler);
// The save dialog goes to `handler` instead while it is set; empty: back.
void SetSaveDialogHandler(std::function<void(const SaveDialogRequest&, SaveDialogDone)> handler);

}  // namespace harness
