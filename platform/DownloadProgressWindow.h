#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The small window that shows a running download: name, percentage, bytes
// and a cancel button.
class DownloadProgressWindow : public QWidget {
  Q_OBJECT
 public:
  DownloadProgressWindow(QWidget* owner, const QString& fileName);
  void Show(qint64 received, qint64 total);

  // Fixed places, so that tests can click the button where a user would.
  static constexpr QSize kSize{380, 118};
  static constexpr QRect kCancelRect{282, 80, 86, 28};

 signals:
  void cancelRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLabel* m_name;
  QProgressBar* m_bar;
  QLabel* m_bytes;
  QPushButton* m_cancel;
};
