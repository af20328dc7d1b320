#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

class CVexaClientDlg;
class QLabel;
class VexaGameSimleClient;

inline constexpr int kGameRevealMaxWaitMs = 300;

inline const QString kGamePaintTrace = QStringLiteral("VexaGameView----------1------------------OnPaint-\n");

// The game window: over the work area, a painted 30-pixel title strip and
// the game browser below it.
class VexaGameView : public QWidget {
  Q_OBJECT
 public:
  explicit VexaGameView(CVexaClientDlg* parent);
  ~VexaGameView() override;

  bool OnInitDialog();
  void CreateTitleBar();
  void CreateGameBrowser(QString url);
  void OnTitleBarCommand(int id);

  // A game window made ahead of time: hidden, its browser's renderer
  // running on a blank page, so that opening a game costs one navigation.
  static VexaGameView* CreateSpare(CVexaClientDlg* portal);
  // Loads the game at `url` into a spare window, as OnInitDialog would.
  void OpenSpare(QString url);
  // Shows the window, in place of the portal, once its page has loaded or
  // kGameRevealMaxWaitMs have passed: the page loads without the window's
  // first paints in its way, and the player never sees an empty window.
  void RevealWhenLoaded();

  // The game page took (true) or gave back the whole screen: its view then
  // covers the screen without the title strip, and afterwards the window is
  // back as it was.
  void SetPageFullscreen(bool on);
  bool IsPageFullscreen() const { return m_pageFullscreen; }

  // Live game windows, spares aside, for tests that check nothing is left behind.
  static int LiveCount();

  int m_nEdition = 0;
  QString m_strUrl;
  QImage m_pTitleImage;
  QImage m_pIconImage;
  std::shared_ptr<VexaGameSimleClient> m_client;
  CVexaClientDlg* m_pPortal = nullptr;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void InitWindow();
  void Reveal();
  void LetClicksThroughNativeLabel();
  void MakeClient();
  bool m_revealPending = false;
  bool m_closing = false;
  bool m_spare = false;
  QLabel* m_pTitleLabel = nullptr;
  QList<QWidget*> m_titleWidgets;
  bool m_pageFullscreen = false;
  QRect m_geometryBeforeFullscreen;
  Qt::WindowStates m_statesBeforeFullscreen;
};

// Decodes ":/png/N.png"; false (and `image` left empty) when it is missing.
bool LoadPngResource(int id, QImage& image);
