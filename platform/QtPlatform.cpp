/*
 * Fills the shared hook table with functions built on Qt and the engine, after setting up the art
 * resources. It has to run before the program's logic needs a box: until the hook is set,
 * ShowMessageBox answers by default and shows nothing.
 */
#include "platform/QtPlatform.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include "engine/Runtime.h"
#include "platform/ArtCache.h"
#include "platform/Platform.h"

void InstallQtPlatform() {
  InitArtResources();
  PlatformHooks& hooks = Platform();
  hooks.openExternal = [](const QString& url, OpenVerb) {
    // xdg-open gets the address as one argument; no shell in between.
    QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
  };
  hooks.messageBox = [](const MessageBoxRequest& r) {
    // The box lives on the stack and exec runs a nested event loop, so timers and queued calls go
    // on while the caller waits.
    QMessageBox box(qobject_cast<QWidget*>(r.owner));
    box.setWindowTitle(r.caption);
    box.setText(r.text);
    box.setTextFormat(Qt::PlainText);
    box.setIcon(r.icon == MessageBoxIcon::Information ? QMessageBox::Information : QMessageBox::NoIcon);
    if (r.buttons == MessageBoxButtons::YesNo) {
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::Yes);
      // Escape or closing the box means No, although Enter takes Yes.
      box.setEscapeButton(QMessageBox::No);
      return box.exec() == QMessageBox::Yes ? MessageBoxAnswer::Yes : MessageBoxAnswer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MessageBoxAnswer::Ok;
  };
  hooks.saveFileDialog = [](const SaveDialogRequest& r) {
    return QFileDialog::getSaveFileName(qobject_cast<QWidget*>(r.owner), QString(), r.proposedPath);
  };
  hooks.deleteAllCookies = [] { DeleteAllCookies(); };
}
