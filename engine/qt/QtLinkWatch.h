#pragma once

#include <QObject>
#include <QString>

class QWebEngineProfile;

// Watches every page of the profile for the player's own activations of
// links and forms (see LinkActivation.h); its pages read the reports with
// this run's token. Owned by the profile.
class QtLinkWatch : public QObject {
  Q_OBJECT

 public:
  explicit QtLinkWatch(QWebEngineProfile* profile);
  const QString& Token() const { return m_token; }

 private:
  QString m_token;
};
