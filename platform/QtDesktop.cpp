#include "platform/QtDesktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QUrl>

#include "platform/ExternalUrl.h"

namespace {
void SetUpBox(QMessageBox& box, const MessageBoxRequest& r) {
  box.setWindowTitle(r.caption);
  box.setText(r.text);
  box.setTextFormat(Qt::PlainText);
  box.setIcon(r.icon == MessageBoxIcon::Information ? QMessageBox::Information : QMessageBox::NoIcon);
  if (r.buttons == MessageBoxButtons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
}

MessageBoxAnswer AnswerOf(const MessageBoxRequest& r, int result) {
  if (r.buttons != MessageBoxButtons::YesNo) return MessageBoxAnswer::Ok;
  return result == QMessageBox::Yes ? MessageBoxAnswer::Yes : MessageBoxAnswer::No;
}
}  // namespace

void QtDesktop::OpenExternal(const QString& url) {
  // xdg-open gets the address as one argument; no shell in between.
  QProcess xdgOpen;
  xdgOpen.setProgram(QStringLiteral("xdg-open"));
  xdgOpen.setArguments({QUrl(url, QUrl::StrictMode).toString(QUrl::FullyEncoded)});
  xdgOpen.setEnvironment(OutsideEnvironment(QProcess::systemEnvironment()));
  xdgOpen.setStandardInputFile(QProcess::nullDevice());
  xdgOpen.setStandardOutputFile(QProcess::nullDevice());
  xdgOpen.setStandardErrorFile(QProcess::nullDevice());
  // Without xdg-open the toolkit finds another way.
  if (!xdgOpen.startDetached()) QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

MessageBoxAnswer QtDesktop::ShowBox(const MessageBoxRequest& r) {
  QMessageBox box(qobject_cast<QWidget*>(r.owner));
  SetUpBox(box, r);
  const int result = box.exec();
  return AnswerOf(r, result);
}

void QtDesktop::ShowBoxLater(const MessageBoxRequest& r, MessageBoxDone done) {
  // Modal to its window only (or to none): the pages, the engine and the
  // other windows go on while it waits.
  auto* box = new QMessageBox(qobject_cast<QWidget*>(r.owner));
  box->setAttribute(Qt::WA_DeleteOnClose);
  SetUpBox(*box, r);
  QObject::connect(box, &QDialog::finished, box, [r, done = std::move(done)](int result) {
    if (done) done(AnswerOf(r, result));
  });
  if (r.owner) {
    box->open();
  } else {
    box->show();
  }
}

void QtDesktop::AskSavePath(const SaveDialogRequest& r, SaveDialogDone done) {
  auto* dialog = new QFileDialog(qobject_cast<QWidget*>(r.owner), QStringLiteral("儲存檔案"));
  dialog->setObjectName(QStringLiteral("saveDialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  const QFileInfo proposed(r.proposedPath);
  dialog->setDirectory(proposed.absolutePath());
  dialog->selectFile(proposed.fileName());
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
    const QStringList chosen = dialog->selectedFiles();
    if (done) done(result == QDialog::Accepted && !chosen.isEmpty() ? chosen.first() : QString());
  });
  dialog->open();
}

QRect QtDesktop::WorkArea() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 720);
}
