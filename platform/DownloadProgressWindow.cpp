/*
 * Shows one download's name, progress and byte count in a small fixed-size tool window. The
 * constructor only builds the widgets; each call of Show refreshes the figures, and the first also
 * places the window and makes it visible. Cancelling, by button or Esc, just emits a signal, so
 * stopping the download is left to whoever listens.
 */
#include "platform/DownloadProgressWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "platform/DownloadTexts.h"

DownloadProgressWindow::DownloadProgressWindow(QWidget* owner, const QString& fileName)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("downloadProgress"));
  // Closing destroys the object, so a plain pointer kept elsewhere dangles afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("下載中"));
  setFixedSize(kSize);
  m_name = new QLabel(this);
  m_name->setGeometry(12, 8, kSize.width() - 24, 22);
  m_name->setTextFormat(Qt::PlainText);
  m_name->setText(fontMetrics().elidedText(fileName, Qt::ElideMiddle, m_name->width()));
  m_bar = new QProgressBar(this);
  m_bar->setGeometry(12, 34, kSize.width() - 24, 18);
  m_bar->setRange(0, 100);
  m_bytes = new QLabel(this);
  m_bytes->setGeometry(12, 56, kSize.width() - 24, 20);
  m_cancel = new QPushButton(QStringLiteral("取消"), this);
  m_cancel->setObjectName(QStringLiteral("cancel"));
  m_cancel->setGeometry(kCancelRect);
  m_cancel->setAutoDefault(false);
  connect(m_cancel, &QPushButton::clicked, this, &DownloadProgressWindow::cancelRequested);
}

void DownloadProgressWindow::Show(qint64 received, qint64 total) {
  const int percent = DownloadPercent(received, total);
  if (percent < 0) {
    m_bar->setRange(0, 0);  // busy: the size is unknown
  } else {
    // An earlier update of unknown size may have left the range at 0 to 0, which would keep the
    // busy display.
    m_bar->setRange(0, 100);
    m_bar->setValue(percent);
  }
  m_bytes->setText(DownloadProgressText(received, total));
  // Later updates stop here, so a window the user has moved stays put.
  if (isVisible()) return;
  // Over the middle of the window that started it.
  if (QWidget* owner = parentWidget()) {
    const QRect area = owner->window()->frameGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  show();
}

void DownloadProgressWindow::keyPressEvent(QKeyEvent* event) {
  // Esc cancels, as in any progress dialog.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    emit cancelRequested();
    return;
  }
  QWidget::keyPressEvent(event);
}
