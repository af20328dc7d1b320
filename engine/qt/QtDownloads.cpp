/*
 * Takes a download from the engine's request to a file at the chosen path. HandleDownloadRequest
 * asks the client for a proposed path, points the engine at a free partial name beside it and
 * starts a DownloadJob. Two events then arrive in either order: the engine's end of the transfer,
 * kept in m_engine, and the user's answer, kept in m_answered and m_target. Whichever comes second
 * places the file or reports the failure, and m_finished keeps the job from being settled twice.
 */
#include "engine/qt/QtDownloads.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QWebEngineDownloadRequest>

#include "engine/DownloadFiles.h"
#include "engine/qt/BrowserPage.h"
#include "engine/qt/QtEngineParts.h"
#include "platform/Desktop.h"
#include "platform/Later.h"
#include "platform/Trace.h"

namespace {

// A fixed copy of a download's id, address and completion for the client's calls. It is built on
// the stack for each call, so a client must not keep a reference to it.
class DownloadSnapshot : public DownloadItem {
 public:
  DownloadSnapshot(quint32 id, QString url, bool complete)
      : m_id(id), m_url(std::move(url)), m_complete(complete) {}
  quint32 GetId() const override { return m_id; }
  bool IsComplete() const override { return m_complete; }
  QString GetURL() const override { return m_url; }

 private:
  quint32 m_id;
  QString m_url;
  bool m_complete;
};

// Records the client's answer for HandleDownloadRequest, which reads it as soon as
// OnBeforeDownload returns. If Continue has not been called by then, the download is refused.
class QtDownloadCallback : public DownloadCallback {
 public:
  void Continue(const QString& path, bool showDialog) override {
    m_called = true;
    m_path = path;
    m_showDialog = showDialog;
  }
  bool m_called = false;
  QString m_path;
  bool m_showDialog = false;
};

// Qt WebEngine 6.4 to 6.10 write to the file's name plus this until they
// have all of it.
const QString kEngineSuffix = QStringLiteral(".download");
// The engine's own reasons for a file that could not be written.
constexpr int kFileFailedReason = 1;
constexpr int kDiskFullReason = 3;

QString UrlText(const QUrl& url) { return url.toString(QUrl::FullyEncoded); }

// A free name beside `proposed` for the engine to write into; empty when none.
QString FreePartialPath(const QFileInfo& proposed, quint32 id) {
  // Tries attempts 0 to 99 and takes the first name for which both the file and its kEngineSuffix
  // twin are free. The isSymLink tests are needed because exists() follows links and is false for
  // a dangling one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QFileInfo candidate(proposed.absolutePath() + QLatin1Char('/') +
                              PartialDownloadName(proposed.fileName(), id, attempt));
    const QFileInfo engines(candidate.absoluteFilePath() + kEngineSuffix);
    if (!candidate.exists() && !candidate.isSymLink() && !engines.exists() && !engines.isSymLink())
      return candidate.absoluteFilePath();
  }
  return QString();
}

}  // namespace

// ---- one download ----

DownloadJob::DownloadJob(QWebEngineDownloadRequest* request, Desktop& desktop,
                         std::shared_ptr<BrowserClient> client, std::weak_ptr<Browser> browser,
                         QWidget* window, QString partialPath)
    : QObject(request),
      m_desktop(desktop),
      m_request(request),
      m_client(std::move(client)),
      m_browser(std::move(browser)),
      m_window(window),
      m_partial(std::move(partialPath)),
      m_url(UrlText(request->url())),
      m_id(request->id()) {
  // The job is a child of the request, so it is deleted with it and needs no other owner.
  connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this, &DownloadJob::OnProgress);
  connect(request, &QWebEngineDownloadRequest::stateChanged, this, &DownloadJob::OnStateChanged);
  // The run ends with the download unfinished: nothing half-written stays.
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
    if (!m_finished) Abandon(QStringLiteral("ended with the run"));
  });
  if (window) {
    connect(window, &QObject::destroyed, this, [this] {
      // Only an unanswered download goes with its window; once the user has chosen a path, it
      // carries on without it.
      if (!m_answered && !m_finished) Abandon(QStringLiteral("left with its window"));
    });
  }
}

DownloadJob::~DownloadJob() {
  // A transfer that completed but never got an answer still has its partial file, and m_finished
  // false removes it here. After a successful PlaceFile the partial has already been moved, so
  // there is nothing to remove.
  if (!m_finished || m_engine != Engine::Completed || m_target.isEmpty()) RemovePartial();
  CloseProgress();
}

void DownloadJob::AskWhereToSave(const QString& proposedPath) {
  if (m_answered || m_finished) return;
  // A cancelled transfer leaves nothing to ask about. A failed one is still asked about, and
  // OnAnswer then reports the failure.
  if (m_engine == Engine::Cancelled) {
    m_finished = true;
    return;
  }
  SaveDialogRequest dialog;
  dialog.owner = m_window;
  dialog.proposedPath = proposedPath;
  // The answer may come after the request, and the job with it, has been deleted; the guarded
  // pointer turns that into a no-op.
  QPointer<DownloadJob> self(this);
  m_desktop.AskSavePath(dialog, [self](const QString& path) {
    if (self) self->OnAnswer(path);
  });
}

void DownloadJob::OnAnswer(const QString& path) {
  if (m_answered || m_finished) return;
  m_answered = true;
  if (path.isEmpty()) {
    Abandon(QStringLiteral("cancelled in the save dialog"));
    return;
  }
  m_target = path;
  // The engine has been running since before the dialog opened, so it may already have ended; a
  // small file is often complete by now.
  switch (m_engine) {
    case Engine::Completed:
      PlaceFile();
      break;
    case Engine::Failed:
      Fail(m_failReason);
      break;
    case Engine::Cancelled:
      m_finished = true;
      break;
    case Engine::Running: {
      DownloadProgressRequest progress;
      progress.owner = m_window;
      progress.fileName = QFileInfo(m_target).fileName();
      QPointer<DownloadJob> self(this);
      progress.cancelled = [self] {
        if (self) self->Abandon(QStringLiteral("cancelled by the user"));
      };
      m_progress = m_desktop.ShowDownloadProgress(progress);
      // Fills the new progress window at once with the bytes received so far, instead of leaving
      // it blank until the next signal.
      OnProgress();
      break;
    }
  }
}

void DownloadJob::OnProgress() {
  if (!m_request) return;
  if (m_progress) m_progress->Update(m_request->receivedBytes(), m_request->totalBytes());
  if (m_engine == Engine::Running) TellClient(false);
}

void DownloadJob::OnStateChanged() {
  if (!m_request) return;
  switch (m_request->state()) {
    case QWebEngineDownloadRequest::DownloadCompleted:
      m_engine = Engine::Completed;
      // Without an answer the finished file waits under its partial name and OnAnswer places it
      // later. This case returns before TellClient(false), as the client hears of completion from
      // PlaceFile.
      if (m_answered && !m_finished) PlaceFile();
      return;
    case QWebEngineDownloadRequest::DownloadInterrupted:
      m_engine = Engine::Failed;
      m_failReason = static_cast<int>(m_request->interruptReason());
      Trace(QStringLiteral("VexaClient: a download was interrupted (reason %1)\n").arg(m_failReason));
      // Free the disk at once; the user hears of it once the dialog is answered.
      RemovePartial();
      CloseProgress();
      // Before the answer only the state and reason are kept, so that OnAnswer can pass the same
      // reason to Fail.
      if (m_answered && !m_finished) Fail(m_failReason);
      break;
    case QWebEngineDownloadRequest::DownloadCancelled:
      m_engine = Engine::Cancelled;
      RemovePartial();
      CloseProgress();
      if (m_answered) m_finished = true;
      break;
    case QWebEngineDownloadRequest::DownloadRequested:
    case QWebEngineDownloadRequest::DownloadInProgress:
      break;
  }
  TellClient(false);
}

void DownloadJob::PlaceFile() {
  // QFile::rename does not overwrite, so an existing target must go first. For a symbolic link,
  // the link itself is removed and not the file it points to.
  m_finished = true;
  CloseProgress();
  // The dialog has asked before replacing a file.
  if (QFileInfo(m_target).isFile() || QFileInfo(m_target).isSymLink()) QFile::remove(m_target);
  // Measured before the move, for comparison with the free space should the move fail.
  const qint64 size = QFileInfo(m_partial).size();
  // Across file systems this copies.
  if (!QFile::rename(m_partial, m_target)) {
    Trace(QStringLiteral("VexaClient: a finished download could not be moved into place\n"));
    const QStorageInfo disk(QFileInfo(m_target).absolutePath());
    // For a 700 MB file with 200 MB free the reason is kDiskFullReason; with 900 MB free, or a
    // disk that cannot be read, it is kFileFailedReason.
    Fail(disk.isValid() && disk.bytesAvailable() < size ? kDiskFullReason : kFileFailedReason);
    return;
  }
  // The only place that reports completion: the client hears it when the file is at its target,
  // not when the engine has finished.
  TellClient(true);
}

void DownloadJob::Fail(int reason) {
  // Set before cancel(), whose state change can come back through OnStateChanged; with m_finished
  // true that path neither places the file nor fails a second time.
  m_finished = true;
  if (m_request && m_request->state() == QWebEngineDownloadRequest::DownloadInProgress) m_request->cancel();
  RemovePartial();
  CloseProgress();
  Trace(QStringLiteral("VexaClient: a download failed (reason %1), its partial file removed\n").arg(reason));
  const QString name = QFileInfo(m_target.isEmpty() ? m_partial : m_target).fileName();
  m_desktop.ShowBoxLater(
      NoticeBox(m_window, DownloadFailureText(DownloadFailureOf(reason), name), MessageBoxButtons::Ok), {});
}

// Ends the job without a message box, unlike Fail. A transfer that has already completed is not
// cancelled, but its partial file is still removed.
void DownloadJob::Abandon(const QString& why) {
  m_finished = true;
  if (m_request && (m_request->state() == QWebEngineDownloadRequest::DownloadInProgress ||
                    m_request->state() == QWebEngineDownloadRequest::DownloadRequested))
    m_request->cancel();
  RemovePartial();
  CloseProgress();
  Trace(QStringLiteral("VexaClient: a download was %1, its partial file removed\n").arg(why));
}

void DownloadJob::RemovePartial() {
  if (m_partial.isEmpty()) return;
  // Depending on how far the engine got, the data is under the suffixed name or the plain one, so
  // both are tried. Repeated calls do no harm, since missing files are skipped.
  for (const QString& path : {m_partial, m_partial + kEngineSuffix}) {
    const QFileInfo info(path);
    if (info.isFile() || info.isSymLink()) QFile::remove(path);
  }
}

void DownloadJob::TellClient(bool complete) {
  // The job holds the browser weakly, so a download can outlast it; updates are then dropped.
  BrowserPtr browser = m_browser.lock();
  if (!browser || !m_client) return;
  const DownloadSnapshot item(m_id, m_url, complete);
  m_client->OnDownloadUpdated(browser, item);
}

void DownloadJob::CloseProgress() { m_progress.reset(); }

// ---- the engine's request ----

void HandleDownloadRequest(QWebEngineDownloadRequest* request) {
  auto* page = qobject_cast<BrowserPage*>(request->page());
  // Without a BrowserPage there is no host, and so no client to ask.
  if (!page) {
    request->cancel();
    return;
  }
  PageHost& view = page->Host();
  std::shared_ptr<BrowserClient> client = view.Client();
  const DownloadSnapshot item(request->id(), UrlText(request->url()), false);
  QtDownloadCallback callback;
  client->OnBeforeDownload(view.PageBrowser(), item, request->suggestedFileName(), callback);
  if (!callback.m_called || callback.m_path.isEmpty()) {
    request->cancel();
    return;
  }
  const QString partial = FreePartialPath(QFileInfo(callback.m_path), request->id());
  if (partial.isEmpty()) {
    Trace(QStringLiteral("VexaClient: no free name for a download, refused\n"));
    request->cancel();
    return;
  }
  const QFileInfo partialInfo(partial);
  // Directory and name have to be set before accept(), after which the engine no longer takes
  // changes to them.
  request->setDownloadDirectory(partialInfo.absolutePath());
  request->setDownloadFileName(partialInfo.fileName());
  // Created before accept() so that its signal connections are in place when the transfer starts.
  auto* job =
      new DownloadJob(request, *view.Parts().desktop, client, view.PageBrowser(), view.PageWindow(), partial);
  request->accept();
  if (!callback.m_showDialog) {
    job->OnAnswer(callback.m_path);
    return;
  }
  // The dialog is the window's, shown from its loop, never inside this
  // callback, and never over the close question.
  QPointer<DownloadJob> guard(job);
  const QString proposed = callback.m_path;
  Desktop* desktop = view.Parts().desktop;
  // The guard is tested when the dialog's turn comes, as the job may be gone by the time other
  // questions have closed.
  Later(job, [desktop, guard, proposed] {
    desktop->WhenNoQuestionOpen([guard, proposed] {
      if (guard) guard->AskWhereToSave(proposed);
    });
  });
}
