#pragma once

#include <QRect>
#include <QString>
#include <memory>

#include "engine/Browser.h"
#include "engine/Runtime.h"

class BrowserClient;
class QWidget;

// The embedded browser engine as the windows use it. The composition root
// owns the one instance; tests hand the windows a fake.
class Engine {
 public:
  virtual ~Engine() = default;

  // Starts the engine once per process; later calls change nothing. Whether
  // this call started it.
  virtual bool Start(const RuntimeSettings& settings) = 0;

  // A browser as a child of `parent` at `rect` on `url`. It appears once its
  // first page has loaded, or after kBrowserRevealMaxWaitMs: the page loads
  // without the toolkit painting its unfinished frames, and no empty white
  // box is shown meanwhile.
  virtual BrowserPtr CreateBrowser(QWidget* parent, const QRect& rect, std::shared_ptr<BrowserClient> client,
                                   const QString& url) = 0;

  // A browser made ahead of use, on a blank page with its renderer started:
  // no navigation rule sees that page, and it is not a live browser until the
  // program's first LoadUrlInMainFrame on it.
  virtual BrowserPtr PrepareSpareBrowser(QWidget* parent, const QRect& rect,
                                         std::shared_ptr<BrowserClient> client) = 0;

  // Moves a browser made by the two calls above within its parent.
  virtual void SetBrowserRect(const BrowserPtr& browser, const QRect& rect) = 0;

  // Deletes every cookie of the one store; completes in the background.
  virtual void DeleteAllCookies() = 0;

  // Pages run in the program's own process: there are no renderer processes.
  virtual bool IsSingleProcessRun() const = 0;
};
