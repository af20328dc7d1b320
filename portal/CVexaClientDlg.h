#pragma once

#include <QBitmap>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

class VexaGameView;
class VexaSimleClient;

// How long a game window made ahead of time waits after the pointer has left
// the game links before it is released.
inline constexpr int kSpareGameLingerMs = 20000;
// How long the pointer rests on a game link before that window is made: a
// click that comes with the pointer (a tap) opens its window the usual way
// instead of waiting behind a spare it could not use yet.
inline constexpr int kSpareGameDelayMs = 50;

inline const QString kPortalPaintTrace =
    QStringLiteral("CVexaClientDlg---------1------------------OnPaint-\n");
inline const QString kCloseQuestion = QStringLiteral("此操作將關閉遊戲，是否繼續?");

// The portal: a borderless skinned 1200x700 window with the mini page.
class CVexaClientDlg : public QWidget {
  Q_OBJECT
 public:
  explicit CVexaClientDlg(QWidget* parent = nullptr);
  ~CVexaClientDlg() override;

  bool OnInitDialog();
  void OnPortalCommand(int id);
  // The close question; Yes ends the run with status 0.
  void OnClose();
  void OpenGameWindow(QString url);
  // Starts the engine and the portal's browser on the mini page; once.
  void StartBrowser();
  // The pointer is on a game link (or has left it): a game window is made
  // ahead of time, so that the click only has to load the game.
  void OnGameLinkHovered(bool onGameLink);
  VexaGameView* SpareGameWindow() const;

  std::shared_ptr<VexaSimleClient> m_client;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void CreateButtons();
  void ApplySkinMask();

  bool m_browserStarted = false;
  int m_nEdition = 0;
  int m_nSkinPending = 0;
  QImage m_skinImage;  // decoded once
  QPixmap m_brushSkin;
  QIcon m_hIcon;
  QPointer<VexaGameView> m_spareGame;
  QPointer<VexaGameView> m_openingGame;  // until it takes the portal's place
  QTimer m_spareLinger;
  QTimer m_spareDelay;
  bool m_pointerOnGameLink = false;
};

// The portal's shape from its skin: pure black pixels are outside it (seen
// through, clicks pass); every other colour, near-black too, is inside.
QBitmap SkinMask(const QImage& skin);
