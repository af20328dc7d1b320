#include "game/VexaGameView.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "browser/VexaGameSimleClient.h"
#include "edition/Edition.h"
#include "engine/Engine.h"
#include "game/GameCommands.h"
#include "game/TitleBarLayout.h"
#include "platform/ArtCache.h"
#include "platform/Desktop.h"
#include "platform/Minimize.h"
#include "platform/PictureButton.h"
#include "platform/Trace.h"

bool LoadPngResource(int id, QImage& image) {
  QImage decoded = ArtImage(PngPath(id));
  if (decoded.isNull()) return false;
  image = std::move(decoded);
  return true;
}

VexaGameView::VexaGameView(QWidget* parent, Engine& engine, Desktop& desktop)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_nEdition(BuildEdition()),
      m_client(std::make_shared<VexaGameSimleClient>()),
      m_engine(engine),
      m_desktop(desktop) {
  setObjectName(QStringLiteral("game"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  m_client->SetDelegate(this);
  setWindowTitle(ProfileFor(m_nEdition).WindowText);
  if (parentWidget()) setWindowIcon(parentWidget()->windowIcon());
  CreateTitleBar();
}

VexaGameView::~VexaGameView() {
  // The client may outlive the window (a download still running).
  m_client->SetDelegate(nullptr);
}

void VexaGameView::Prepare() {
  if (m_counted || m_client->GetBrowser()) return;
  m_engine.PrepareSpareBrowser(this, GameBrowserRect(width(), height()), m_client);
  // The native window too, so that showing it later is only a map.
  winId();
  // The title's font (a large CJK face) loads now rather than in the first
  // paint the player waits for.
  QImage scratch(m_pTitleLabel->size(), QImage::Format_ARGB32_Premultiplied);
  m_pTitleLabel->render(&scratch);
}

void VexaGameView::Open(QString url) {
  if (m_counted) return;
  m_counted = true;
  m_strUrl = std::move(url);
  m_pTitleLabel->setText(TitleLabelText(GameTitleText(m_nEdition, m_strUrl)));
  const QString address = GameBrowserAddress(m_nEdition, m_strUrl);
  if (BrowserPtr spare = m_client->GetBrowser()) {
    spare->LoadUrlInMainFrame(address);
  } else {
    m_engine.CreateBrowser(this, GameBrowserRect(width(), height()), m_client, address);
  }
}

void VexaGameView::OnPageFullscreen(bool on) { SetPageFullscreen(on); }

void VexaGameView::OnOpenOutside(const QString& url) { OpenInUserBrowser(m_desktop, url); }

void VexaGameView::CreateTitleBar() {
  const QRect area = m_desktop.WorkArea();
  setGeometry(area);
  const int w = area.width();
  for (const TitleButtonSpec& b : kTitleButtons) {
    auto* button = new PictureButton(this, b.id, TitleButtonRect(b, w), b.normalBitmap, b.pressedBitmap);
    const int id = b.id;
    connect(button, &QAbstractButton::clicked, this, [this, id] { OnTitleBarCommand(id); });
    m_titleWidgets << button;
    m_titleButtons << button;
  }
  auto* label = new QLabel(TitleLabelText(GameTitleText(m_nEdition, m_strUrl)), this);
  label->setObjectName(QStringLiteral("title"));
  label->setProperty("controlId", kTitleLabelId);
  label->setGeometry(kTitleLabelRect);
  // It spans the strip over the buttons: their clicks go through it, also
  // once it is a native window of its own (the engine's developer tools
  // make the window's children native), where the window system must let
  // them through.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->installEventFilter(this);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setAutoFillBackground(false);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(255, 215, 0));
  label->setPalette(palette);
  QFont font;
  // "宋体" where it exists, else an installed Song/Ming face.
  font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("AR PL UMing TW"),
                    QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK TC")});
  font.setPixelSize(15);
  label->setFont(font);
  m_pTitleLabel = label;
  LetClicksThroughNativeLabel();
  m_titleWidgets << label;
  LoadPngResource(173, m_pTitleImage);
  LoadPngResource(174, m_pIconImage);
}

void VexaGameView::LetClicksThroughNativeLabel() {
  if (m_pTitleLabel && m_pTitleLabel->windowHandle())
    m_pTitleLabel->windowHandle()->setFlag(Qt::WindowTransparentForInput, true);
}

bool VexaGameView::eventFilter(QObject* watched, QEvent* e) {
  if (watched == m_pTitleLabel && e->type() == QEvent::WinIdChange) LetClicksThroughNativeLabel();
  return QWidget::eventFilter(watched, e);
}

void VexaGameView::SetPageFullscreen(bool on) {
  if (on == m_pageFullscreen || (on && m_closing)) return;
  m_pageFullscreen = on;
  if (on) {
    m_geometryBeforeFullscreen = geometry();
    m_statesBeforeFullscreen = windowState();
    for (QWidget* w : m_titleWidgets) w->hide();
    showFullScreen();
    // Also where no window manager places it.
    if (QScreen* s = screen()) setGeometry(s->geometry());
    m_engine.SetBrowserRect(m_client->GetBrowser(), rect());
  } else {
    setWindowState(m_statesBeforeFullscreen);
    setGeometry(m_geometryBeforeFullscreen);
    for (QWidget* w : m_titleWidgets) w->show();
    m_engine.SetBrowserRect(m_client->GetBrowser(), GameBrowserRect(width(), height()));
  }
}

void VexaGameView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Whatever size a window manager gives the window: buttons at their
  // offsets from the right edge, the browser below the strip.
  if (m_pageFullscreen) {
    m_engine.SetBrowserRect(m_client->GetBrowser(), rect());
    return;
  }
  for (qsizetype i = 0; i < m_titleButtons.size(); ++i)
    m_titleButtons[i]->setGeometry(TitleButtonRect(kTitleButtons[static_cast<size_t>(i)], width()));
  m_engine.SetBrowserRect(m_client->GetBrowser(), GameBrowserRect(width(), height()));
}

void VexaGameView::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && !m_pageFullscreen && e->position().y() < kTitleStripHeight &&
      windowHandle() && windowHandle()->startSystemMove())
    return;
  QWidget::mousePressEvent(e);
}

void VexaGameView::paintEvent(QPaintEvent*) {
  Trace(kGamePaintTrace);
  if (isMinimized()) return;
  const int ww = width();
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  if (!m_pTitleImage.isNull()) p.drawImage(QRect(0, 0, ww + 50, kTitleStripHeight), m_pTitleImage);
  if (!m_pIconImage.isNull()) p.drawImage(QRect(5, 3, 25, 25), m_pIconImage);
}

void VexaGameView::closeEvent(QCloseEvent* e) {
  // A close request from the window system does what the close button does.
  e->ignore();
  if (!m_closing) OnTitleBarCommand(kGameCloseCommand);
}

void VexaGameView::OnTitleBarCommand(int id) {
  const GameCommand c = DecideGameCommand(id, m_nEdition);
  if (!c.trace.isEmpty()) Trace(c.trace);
  switch (c.action) {
    case GameAction::Close: {
      if (m_closing) return;
      m_closing = true;
      hide();
      deleteLater();
      emit closed();
      break;
    }
    case GameAction::Restore:
      showNormal();
      activateWindow();
      break;
    case GameAction::Minimize:
      MinimizeWindow(this);
      break;
    case GameAction::Reload:
      m_client->ReloadByUser(m_client->GetBrowser());
      break;
    case GameAction::CleanCookies: {
      // The game goes on while the player decides.
      m_desktop.ShowBoxLater(NoticeBox(this, kCleanQuestion, MessageBoxButtons::YesNo),
                             [engine = &m_engine](MessageBoxAnswer answer) {
                               if (answer == MessageBoxAnswer::Yes) engine->DeleteAllCookies();
                             });
      break;
    }
    case GameAction::OpenPage:
      OpenInUserBrowser(m_desktop, c.address);
      break;
    case GameAction::None:
      break;
  }
}
