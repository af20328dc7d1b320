#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

class CVexaClientDlg;
class QLabel;
class VexaGameSimleClient;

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

  // Live game windows, for tests that check nothing is left behind.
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

 private:
  bool m_closing = false;
};

// Decodes ":/png/N.png"; false (and `image` left empty) when it is missing.
bool LoadPngResource(int id, QImage& image);
