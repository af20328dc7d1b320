#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "engine/BrowserClient.h"

class Desktop;
class DownloadProgress;
class QWebEngineDownloadRequest;

// One download, from the engine's request to the file in its place. The
// engine writes into a partial file beside the proposed one while the save
// dialog is open (the engine's callback must not wait for the user); the
// answer moves it into place, or cancels and removes it. A failure tells the
// user and removes the part. Its windows and boxes are the desktop's.
class DownloadJob : public QObject {
  Q_OBJECT
 public:
  // Its dialogs and boxes go to `desktop`, which outlives it.
  DownloadJob(QWebEngineDownloadRequest* request, Desktop& desktop, std::shared_ptr<BrowserClient> client,
              std::weak_ptr<Browser> browser, QWidget* window, QString partialPath);
  ~DownloadJob() override;

  // Asks where to save, proposing `proposedPath`; answers come to OnAnswer.
  void AskWhereToSave(const QString& proposedPath);
  // Saves to `path` without asking.
  void OnAnswer(const QString& path);

 private:
  enum class Engine { Running, Completed, Failed, Cancelled };

  void OnStateChanged();
  void OnProgress();
  void PlaceFile();
  void Fail(int reason);  // the engine's interrupt reason
  void Abandon(const QString& why);
  void RemovePartial();
  void TellClient(bool complete);
  void CloseProgress();

  Desktop& m_desktop;
  QPointer<QWebEngineDownloadRequest> m_request;
  std::shared_ptr<BrowserClient> m_client;
  std::weak_ptr<Browser> m_browser;
  QPointer<QWidget> m_window;
  std::unique_ptr<DownloadProgress> m_progress;
  QString m_partial;
  QString m_target;  // chosen by the user
  QString m_url;
  quint32 m_id = 0;
  Engine m_engine = Engine::Running;
  int m_failReason = 0;
  bool m_answered = false;
  bool m_finished = false;  // placed, failed or abandoned: nothing more to do
};

// Routes a download of the engine's profile to the client of its view.
void HandleDownloadRequest(QWebEngineDownloadRequest* request);
