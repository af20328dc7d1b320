#pragma once

#include <QApplication>
#include <QTranslator>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "platform/Desktop.h"

class CVexaClientDlg;

// The browser process and the one place its parts are put together: the
// toolkit, the desktop, the engine, and the portal as main window, which
// gets the engine and the desktop and hands them on to its game windows.
class CVexaClientApp {
 public:
  // `desktop`: the desktop to use instead of the toolkit's (tests record and
  // answer with their own).
  explicit CVexaClientApp(std::unique_ptr<Desktop> desktop = nullptr);
  ~CVexaClientApp();

  // Non-zero to enter the message loop.
  int InitInstance(int& argc, char** argv);
  int Run();

  CVexaClientDlg* MainWindow() const { return m_pMainWnd; }
  Engine* GetEngine() const { return m_engine.get(); }
  Desktop* GetDesktop() const { return m_desktop.get(); }

 private:
  std::unique_ptr<QApplication> m_qapp;
  // The toolkit's and the engine's own texts in the player's language.
  std::vector<std::unique_ptr<QTranslator>> m_translators;
  std::unique_ptr<Desktop> m_desktop;
  std::unique_ptr<Engine> m_engine;
  CVexaClientDlg* m_pMainWnd = nullptr;
};

// Chooses the toolkit's GL integration; before the application object exists.
void ConfigureGraphics();

// Hands a helper-process run to the engine; -1 when this is the browser process.
int DispatchEngineSubprocess(int argc, char** argv);
