#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

#include "browser/ClientDelegates.h"

class Desktop;
class Engine;
class QLabel;
class VexaGameSimleClient;

inline const QString kGamePaintTrace = QStringLiteral("VexaGameView----------1------------------OnPaint-\n");

// The game window: over the work area, a painted 30-pixel title strip and
// the game browser below it. It tells its owner (the portal) through a
// signal when it has closed.
class VexaGameView : public QWidget, public GameClientDelegate {
  Q_OBJECT
 public:
  VexaGameView(QWidget* parent, Engine& engine, Desktop& desktop);
  ~VexaGameView() override;

  // Makes the browser ahead of time on a blank page, hidden, so that
  // opening a game later costs one navigation. Before Open only.
  void Prepare();
  // Loads the game at `url`: into the browser made by Prepare, or a new one.
  // From now on the window counts as a live game window.
  void Open(QString url);
  // Opened on a game (not a spare window waiting for one).
  bool IsOpened() const { return m_counted; }

  void OnTitleBarCommand(int id);

  // The game page took (true) or gave back the whole screen: its view then
  // covers the screen without the title strip, and afterwards the window is
  // back as it was.
  void SetPageFullscreen(bool on);
  bool IsPageFullscreen() const { return m_pageFullscreen; }

  // GameClientDelegate
  void OnOpenOutside(const QString& url) override;
  void OnPageFullscreen(bool on) override;

  int m_nEdition = 0;
  QString m_strUrl;
  QImage m_pTitleImage;
  QImage m_pIconImage;

 signals:
  // The player closed the window; it is going.
  void closed();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  // A press on the title strip (not on a button) moves the window where the
  // window system does it for the program (a window manager, Wayland).
  void mousePressEvent(QMouseEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void CreateTitleBar();
  void LetClicksThroughNativeLabel();
  // Its page's client; the engine holds it too, for the page's callbacks.
  std::shared_ptr<VexaGameSimleClient> m_client;
  Engine& m_engine;
  Desktop& m_desktop;
  bool m_closing = false;
  bool m_counted = false;
  QLabel* m_pTitleLabel = nullptr;
  QList<QWidget*> m_titleWidgets;
  QList<QWidget*> m_titleButtons;  // in kTitleButtons' order
  bool m_pageFullscreen = false;
  QRect m_geometryBeforeFullscreen;
  Qt::WindowStates m_statesBeforeFullscreen;
};

// Decodes ":/png/N.png"; false (and `image` left empty) when it is missing.
bool LoadPngResource(int id, QImage& image);
