#pragma once

#include "platform/Desktop.h"

// The desktop through the toolkit: xdg-open, message boxes, the file dialog,
// the download window, the primary screen.
class QtDesktop : public Desktop {
 public:
  void OpenExternal(const QString& url) override;
  MessageBoxAnswer ShowBox(const MessageBoxRequest& request) override;
  void ShowBoxLater(const MessageBoxRequest& request, MessageBoxDone done) override;
  bool AskText(const TextRequest& request, QString& text) override;
  void AskSavePath(const SaveDialogRequest& request, SaveDialogDone done) override;
  std::unique_ptr<DownloadProgress> ShowDownloadProgress(const DownloadProgressRequest& request) override;
  QRect WorkArea() const override;
};
