#pragma once

#include "platform/Desktop.h"

// The desktop through the toolkit: xdg-open, message boxes, the file dialog,
// the primary screen.
class QtDesktop : public Desktop {
 public:
  void OpenExternal(const QString& url) override;
  MessageBoxAnswer ShowBox(const MessageBoxRequest& request) override;
  void ShowBoxLater(const MessageBoxRequest& request, MessageBoxDone done) override;
  void AskSavePath(const SaveDialogRequest& request, SaveDialogDone done) override;
  QRect WorkArea() const override;
};
