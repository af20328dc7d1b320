/*
 * Carries out the desktop's requests with Qt widgets and xdg-open. ShowBox and AskText wait in a
 * nested event loop and return the answer; ShowBoxLater and AskSavePath return at once and report
 * through `done` when their dialog finishes. SetUpBox and AnswerOf are shared by both kinds of
 * message box, so a request looks and answers the same either way.
 */
#include "platform/QtDesktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QUrl>

#include "platform/DownloadProgressWindow.h"
#include "platform/ExternalUrl.h"

namespace {
void SetUpBox(QMessageBox& box, const MessageBoxRequest& r) {
  box.setWindowTitle(r.caption);
  box.setText(r.text);
  // A "<" in the text is shown as it is, not read as markup.
  box.setTextFormat(Qt::PlainText);
  box.setIcon(r.icon == MessageBoxIcon::Information ? QMessageBox::Information : QMessageBox::NoIcon);
  switch (r.buttons) {
    case MessageBoxButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      // Enter takes the default Yes, while Escape or closing the box counts as No.
      box.setDefaultButton(QMessageBox::Yes);
      box.setEscapeButton(QMessageBox::No);
      break;
    case MessageBoxButtons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Ok);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    case MessageBoxButtons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      break;
  }
}

// Only the confirming button is compared, so whatever else ends the box reads as No or Cancel.
MessageBoxAnswer AnswerOf(const MessageBoxRequest& r, int result) {
  switch (r.buttons) {
    case MessageBoxButtons::YesNo:
      return result == QMessageBox::Yes ? MessageBoxAnswer::Yes : MessageBoxAnswer::No;
    case MessageBoxButtons::OkCancel:
      return result == QMessageBox::Ok ? MessageBoxAnswer::Ok : MessageBoxAnswer::Cancel;
    case MessageBoxButtons::Ok:
      break;
  }
  return MessageBoxAnswer::Ok;
}

// The caller's handle on a progress window: destroying the handle closes the window. If the window
// is deleted first, the pointer turns null and both Update and the destructor do nothing.
class QtDownloadProgress : public DownloadProgress {
 public:
  explicit QtDownloadProgress(DownloadProgressWindow* window) : m_window(window) {}
  ~QtDownloadProgress() override {
    if (m_window) m_window->close();
  }
  void Update(qint64 received, qint64 total) override {
    if (m_window) m_window->Show(received, total);
  }

 private:
  QPointer<DownloadProgressWindow> m_window;  // goes with its owner, too
};
}  // namespace

void QtDesktop::OpenExternal(const QString& url) {
  // xdg-open gets the address as one argument; no shell in between.
  QProcess xdgOpen;
  xdgOpen.setProgram(QStringLiteral("xdg-open"));
  // The encoded form is plain ASCII: an "é" in the path leaves as %C3%A9.
  xdgOpen.setArguments({QUrl(url, QUrl::StrictMode).toString(QUrl::FullyEncoded)});
  xdgOpen.setEnvironment(OutsideEnvironment(QProcess::systemEnvironment()));
  // The started program may outlive the launcher; the null devices keep it from reading the
  // launcher's input or writing among its traces.
  xdgOpen.setStandardInputFile(QProcess::nullDevice());
  xdgOpen.setStandardOutputFile(QProcess::nullDevice());
  xdgOpen.setStandardErrorFile(QProcess::nullDevice());
  // Without xdg-open the toolkit finds another way.
  if (!xdgOpen.startDetached()) QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

MessageBoxAnswer QtDesktop::ShowBox(const MessageBoxRequest& r) {
  // An owner that is null or not a widget gives a null parent, and the box then stands alone.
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
  // The request is captured by value, since the caller's own may be gone when the box finishes.
  QObject::connect(box, &QDialog::finished, box, [r, done = std::move(done)](int result) {
    if (done) done(AnswerOf(r, result));
  });
  if (r.owner) {
    box->open();
  } else {
    box->show();
  }
}

bool QtDesktop::AskText(const TextRequest& r, QString& text) {
  QInputDialog dialog(qobject_cast<QWidget*>(r.owner));
  dialog.setWindowTitle(r.caption);
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setLabelText(r.text);
  // A page's words are shown as they are, never as markup.
  for (QLabel* label : dialog.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  dialog.setTextValue(r.defaultValue);
  if (dialog.exec() != QDialog::Accepted) return false;
  // `text` is written only on acceptance, so a cancelled dialog leaves the caller's string alone,
  // and an accepted empty text can be told from a cancel by the result.
  text = dialog.textValue();
  return true;
}

std::unique_ptr<DownloadProgress> QtDesktop::ShowDownloadProgress(const DownloadProgressRequest& r) {
  auto* window = new DownloadProgressWindow(qobject_cast<QWidget*>(r.owner), r.fileName);
  // The callback is copied out of the request, and the connection ends with the window.
  QObject::connect(window, &DownloadProgressWindow::cancelRequested, window, [cancelled = r.cancelled] {
    if (cancelled) cancelled();
  });
  return std::make_unique<QtDownloadProgress>(window);
}

void QtDesktop::AskSavePath(const SaveDialogRequest& r, SaveDialogDone done) {
  auto* dialog = new QFileDialog(qobject_cast<QWidget*>(r.owner), QStringLiteral("儲存檔案"));
  dialog->setObjectName(QStringLiteral("saveDialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  // AnyFile also accepts a name that does not exist yet, which a new download needs.
  dialog->setFileMode(QFileDialog::AnyFile);
  // A proposed /home/me/a.zip opens the dialog in /home/me with a.zip filled in.
  const QFileInfo proposed(r.proposedPath);
  dialog->setDirectory(proposed.absolutePath());
  dialog->selectFile(proposed.fileName());
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
    // The selection is read here, while the dialog still exists; WA_DeleteOnClose removes it after
    // closing.
    const QStringList chosen = dialog->selectedFiles();
    if (done) done(result == QDialog::Accepted && !chosen.isEmpty() ? chosen.first() : QString());
  });
  dialog->open();
}

QRect QtDesktop::WorkArea() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  // The available area leaves out panels and docks where the system reports them; without a
  // screen, callers still get a rectangle that is not empty.
  return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 720);
}
