#pragma once

#include <QString>

#include "engine/Browser.h"

class ProcessMessage;

// Fixed names: the launcher's traces, its tools and its tests know the
// program by them, so they stay as they are, however un-Qt they look:
// - classes: CVexaClientApp, CVexaClientDlg, VexaGameView, VexaSimleClient,
//   VexaGameSimleClient, VexaCefRender, VexaCefV8Handler;
// - the client callbacks below (OnBeforeBrowse, OnBeforePopup,
//   OnAfterCreated, OnBeforeClose, OnBeforeContextMenu, OnContextMenuCommand,
//   OnPreKeyEvent, OnBeforeDownload, OnDownloadUpdated,
//   OnProcessMessageReceived) and OpenDevTools;
// - members m_client, m_browser, m_hBrowserWnd, m_nEdition, m_strUrl;
// - RuntimeSettings' fields, multi_threaded_message_loop included, which
//   the Qt engine does not read;
// - keys as windows_key_code (F5 0x74, F12 0x7B), the login as the process
//   messages "login_msg" and "login_reply", and one lock per client around
//   the tracked browser, which the windows read.
// Everything else the engine reports comes on the toolkit's thread and is
// kept without locks (platform/WindowThread.h).

// How a page asked for a new window.
enum class WindowDisposition : int {
  Unknown = 0,
  CurrentTab = 1,
  SingletonTab = 2,
  NewForegroundTab = 3,
  NewBackgroundTab = 4,
  NewPopup = 5,
  NewWindow = 6,
  SaveToDisk = 7,
  OffTheRecord = 8,
  IgnoreAction = 9,
};

// What a page may ask to take over.
enum class PageFeature { Fullscreen, PointerLock };

class MenuModel {
 public:
  virtual ~MenuModel() = default;
  virtual int GetCount() const = 0;
  virtual void AddSeparator() = 0;
  virtual void AddItem(int commandId, const QString& label) = 0;
};

enum class KeyEventType { RawKeyDown, KeyDown, KeyUp, Char };

struct KeyEvent {
  KeyEventType type = KeyEventType::RawKeyDown;
  int windows_key_code = 0;
  int modifiers = 0;
};

class DownloadItem {
 public:
  virtual ~DownloadItem() = default;
  virtual quint32 GetId() const = 0;
  virtual bool IsComplete() const = 0;
  virtual QString GetURL() const = 0;
};

class DownloadCallback {
 public:
  virtual ~DownloadCallback() = default;
  // Proposes `path` and, when asked, lets the user choose in a save dialog.
  // Not calling it refuses the download.
  virtual void Continue(const QString& path, bool showDialog) = 0;
};

// The callbacks the engine makes for every browser created with a client.
class BrowserClient {
 public:
  virtual ~BrowserClient() = default;

  // True cancels the navigation.
  virtual bool OnBeforeBrowse(const BrowserPtr& browser, const QString& url, bool isMainFrame,
                              bool userGesture, bool isRedirect) = 0;
  // True suppresses the new window.
  virtual bool OnBeforePopup(const BrowserPtr& browser, const QString& targetUrl,
                             WindowDisposition disposition) = 0;
  virtual void OnAfterCreated(const BrowserPtr& browser) = 0;
  virtual void OnBeforeClose(const BrowserPtr& browser) = 0;

  virtual void OnBeforeContextMenu(const BrowserPtr& browser, MenuModel& model) = 0;
  virtual bool OnContextMenuCommand(const BrowserPtr& browser, int commandId) = 0;
  // True would consume the key; the program never does.
  virtual bool OnPreKeyEvent(const BrowserPtr& browser, const KeyEvent& event) = 0;
  virtual void OnBeforeDownload(const BrowserPtr& browser, const DownloadItem& item,
                                const QString& suggestedName, DownloadCallback& callback) = 0;
  virtual void OnDownloadUpdated(const BrowserPtr& browser, const DownloadItem& item) = 0;

  virtual bool OnProcessMessageReceived(const BrowserPtr& browser, const ProcessMessage& message) = 0;

  // The main frame began (true) or ended (false) loading a page.
  virtual void OnLoadingStateChange(const BrowserPtr& browser, bool isLoading) = 0;
  // The main frame's load of `url` ended: loaded, failed or stopped.
  virtual void OnLoadEnd(const BrowserPtr& browser, const QString& url) = 0;

  // The page's renderer ended: normally, or abnormally (it crashed or was killed).
  virtual void OnRenderProcessTerminated(const BrowserPtr& browser, bool abnormal) = 0;

  // The address of the link under the pointer; empty when it leaves links.
  virtual void OnStatusMessage(const BrowserPtr& browser, const QString& value) = 0;

  // True grants the page's request to take `feature`; else the page is told no.
  virtual bool OnPageFeatureRequest(const BrowserPtr& browser, PageFeature feature) = 0;
  // The page took (true) or gave back the whole screen.
  virtual void OnFullscreenModeChange(const BrowserPtr& browser, bool fullscreen) = 0;
};
