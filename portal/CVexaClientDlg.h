#pragma once

#include <QBitmap>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

#include "browser/ClientDelegates.h"
#include "engine/Runtime.h"

class Desktop;
class Engine;
class VexaGameView;
class VexaSimleClient;

inline const QString kPortalPaintTrace =
    QStringLiteral("CVexaClientDlg---------1------------------OnPaint-\n");
inline const QString kCloseQuestion = QStringLiteral("此操作將關閉遊戲，是否繼續?");

// The portal: a borderless skinned 1200x700 window with the mini page. It
// starts the engine with the settings it is given, after its first paint,
// and opens the game windows.
class CVexaClientDlg : public QWidget, public PortalClientDelegate {
  Q_OBJECT
 public:
  CVexaClientDlg(Engine& engine, Desktop& desktop, RuntimeSettings settings, QWidget* parent = nullptr);
  ~CVexaClientDlg() override;

  bool OnInitDialog();
  void OnPortalCommand(int id);
  // The close question; Yes ends the run with status 0.
  void OnClose();
  void OpenGameWindow(QString url);
  // Its game windows that are open (not a spare one), each until it is gone.
  int OpenGameWindows() const;
  // Starts the engine and the portal's browser on the mini page; once.
  void StartBrowser();
  VexaGameView* SpareGameWindow() const;
  // A game window of this portal, not yet opened: it brings the portal back
  // when it closes.
  VexaGameView* NewGameWindow();

  // PortalClientDelegate. A followed game link opens its window, and the
  // pointer on a game link (or off the links) makes a game window ahead of
  // time (or lets it go), later, from the window's loop.
  void OnOpenOutside(const QString& url) override;
  void OnGameLinkFollowed(const QString& url) override;
  void OnGameLinkHovered(bool onGameLink) override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  // A press on the painted frame (not on a button or the browser) moves the
  // window, as skinned launchers do: on a small screen its buttons come
  // within reach.
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void CreateButtons();
  void ApplySkinMask();
  void StepAside();
  void MakeSpareGameWindow();
  void GameLinkHovered(bool onGameLink);

  // Its page's client; the engine holds it too, for the page's callbacks.
  std::shared_ptr<VexaSimleClient> m_client;
  Engine& m_engine;
  Desktop& m_desktop;
  const RuntimeSettings m_settings;

  bool m_browserStarted = false;
  int m_nEdition = 0;
  int m_nSkinPending = 0;
  QImage m_skinImage;  // until the first paint makes m_brushSkin of it
  QPixmap m_brushSkin;
  QIcon m_hIcon;
  QPointer<VexaGameView> m_spareGame;
  QList<QPointer<VexaGameView>> m_games;  // every game window it made
  QTimer m_spareLinger;
  QTimer m_spareDelay;
  bool m_pointerOnGameLink = false;
  // While the frame is dragged without the window manager's help: where the
  // press was, from the window's corner.
  std::optional<QPoint> m_dragOffset;
};

// The portal's shape from its skin: pure black pixels are outside it (seen
// through, clicks pass); every other colour, near-black too, is inside.
QBitmap SkinMask(const QImage& skin);
// The skin as painted: the same pure black pixels fully transparent, so the
// outline holds where the window system composites but ignores the shape
// (Wayland).
QImage SkinWithSeeThrough(const QImage& skin);
