#pragma once

#include <QApplication>
#include <memory>

class CVexaClientDlg;

// The browser process: toolkit, directory trace, the portal as main window.
class CVexaClientApp {
 public:
  CVexaClientApp();
  ~CVexaClientApp();

  // Non-zero to enter the message loop.
  int InitInstance(int& argc, char** argv);
  int Run();

  CVexaClientDlg* MainWindow() const { return m_pMainWnd; }

 private:
  std::unique_ptr<QApplication> m_qapp;
  CVexaClientDlg* m_pMainWnd = nullptr;
};

// Chooses the toolkit's GL integration; before the application object exists.
void ConfigureGraphics();

// Hands a helper-process run to the engine; -1 when this is the browser process.
int DispatchEngineSubprocess(int argc, char** argv);
