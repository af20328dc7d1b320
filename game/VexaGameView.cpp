#include "game/VexaGameView.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <atomic>

#include "app/Edition.h"
#include "browser/VexaGameSimleClient.h"
#include "engine/Runtime.h"
#include "game/GameCommands.h"
#include "game/TitleBarLayout.h"
#include "platform/ArtCache.h"
#include "platform/Later.h"
#include "platform/PictureButton.h"
#include "platform/Platform.h"
#include "platform/Trace.h"
#include "portal/CVexaClientDlg.h"
#include "portal/RuntimeSettings.h"
#include "renderer/VexaCefRender.h"

namespace {
std::atomic<int> g_liveGameViews{0};

QRect WorkArea() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 720);
}
}  // namespace

bool LoadPngResource(int id, QImage& image) {
  QImage decoded = ArtImage(PngPath(id));
  if (decoded.isNull()) return false;
  image = std::move(decoded);
  return true;
}

VexaGameView::VexaGameView(CVexaClientDlg* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  ++g_liveGameViews;
  setObjectName(QStringLiteral("game"));
  setAttribute(Qt::WA_DeleteOnClose, false);
}

VexaGameView::~VexaGameView() {
  if (!m_spare) --g_liveGameViews;
}

int VexaGameView::LiveCount() { return g_liveGameViews.load(); }

void VexaGameView::InitWindow() {
  m_nEdition = BuildEdition();
  setWindowTitle(ProfileFor(m_nEdition).WindowText);
  if (parentWidget()) setWindowIcon(parentWidget()->windowIcon());
  CreateTitleBar();
}

bool VexaGameView::OnInitDialog() {
  InitWindow();
  CreateGameBrowser(m_strUrl);
  return true;
}

VexaGameView* VexaGameView::CreateSpare(CVexaClientDlg* portal) {
  auto* game = new VexaGameView(portal);
  --g_liveGameViews;
  game->m_spare = true;
  game->m_pPortal = portal;
  game->InitWindow();
  game->MakeClient();
  CreateSpareBrowserChild(game, GameBrowserRect(game->width(), game->height()), game->m_client);
  // The native window too, so that showing it later is only a map.
  game->winId();
  // The title's font (a large CJK face) loads now rather than in the first
  // paint the player waits for.
  QImage scratch(game->m_pTitleLabel->size(), QImage::Format_ARGB32_Premultiplied);
  game->m_pTitleLabel->render(&scratch);
  return game;
}

void VexaGameView::OpenSpare(QString url) {
  if (!m_spare) return;
  m_spare = false;
  ++g_liveGameViews;
  m_strUrl = std::move(url);
  if (m_pTitleLabel) m_pTitleLabel->setText(TitleLabelText(GameTitleText(m_nEdition, m_strUrl)));
  if (BrowserPtr browser = m_client->GetBrowser())
    browser->LoadUrlInMainFrame(GameBrowserAddress(m_nEdition, m_strUrl));
}

void VexaGameView::RevealWhenLoaded() {
  m_revealPending = true;
  QPointer<VexaGameView> self(this);
  m_client->m_onLoadEnd = [self] { Later(self, [self] { self->Reveal(); }); };
  QTimer::singleShot(kGameRevealMaxWaitMs, this, &VexaGameView::Reveal);
}

void VexaGameView::Reveal() {
  if (!m_revealPending || m_closing) return;
  m_revealPending = false;
  m_client->m_onLoadEnd = nullptr;
  if (m_pPortal) m_pPortal->hide();
  show();
}

void VexaGameView::CreateTitleBar() {
  const QRect area = WorkArea();
  setGeometry(area);
  const int w = area.width();
  for (const TitleButtonSpec& b : kTitleButtons) {
    auto* button = new PictureButton(this, b.id, TitleButtonRect(b, w), b.normalBitmap, b.pressedBitmap);
    const int id = b.id;
    connect(button, &QAbstractButton::clicked, this, [this, id] { OnTitleBarCommand(id); });
    m_titleWidgets << button;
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

void VexaGameView::MakeClient() {
  m_client = std::make_shared<VexaGameSimleClient>();
  QPointer<VexaGameView> self(this);
  m_client->m_onFullscreen = [self](bool on) {
    if (self) self->SetPageFullscreen(on);
  };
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
    SetBrowserChildRect(m_client->GetBrowser(), rect());
  } else {
    setWindowState(m_statesBeforeFullscreen);
    setGeometry(m_geometryBeforeFullscreen);
    for (QWidget* w : m_titleWidgets) w->show();
    SetBrowserChildRect(m_client->GetBrowser(), GameBrowserRect(width(), height()));
  }
}

void VexaGameView::CreateGameBrowser(QString url) {
  MakeClient();
  // The engine already runs; this start-up changes nothing.
  InitializeRuntime(GameRuntimeSettings(QDir::homePath()), std::make_shared<VexaCefRender>());
  CreateBrowserChild(this, GameBrowserRect(width(), height()), m_client, GameBrowserAddress(m_nEdition, url));
}

void VexaGameView::paintEvent(QPaintEvent*) {
  Trace(kGamePaintTrace);
  if (isMinimized()) return;
  const int ww = WorkArea().width();
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  if (!m_pTitleImage.isNull()) p.drawImage(QRect(0, 0, ww + 50, kTitleStripHeight), m_pTitleImage);
  if (!m_pIconImage.isNull()) p.drawImage(QRect(5, 3, 25, 25), m_pIconImage);
}

void VexaGameView::closeEvent(QCloseEvent* e) {
  // A close request from the window system does what the close button does.
  e->ignore();
  if (!m_closing) OnTitleBarCommand(20001);
}

void VexaGameView::OnTitleBarCommand(int id) {
  const GameCommand c = DecideGameCommand(id, m_nEdition);
  if (!c.trace.isEmpty()) Trace(c.trace);
  switch (c.action) {
    case GameAction::Close: {
      if (m_closing) return;
      m_closing = true;
      CVexaClientDlg* portal = m_pPortal;
      hide();
      deleteLater();
      if (portal) {
        portal->showNormal();
        portal->raise();
        portal->activateWindow();
      }
      break;
    }
    case GameAction::Restore:
      showNormal();
      activateWindow();
      break;
    case GameAction::Minimize:
      showMinimized();
      break;
    case GameAction::Reload:
      if (m_client) {
        if (BrowserPtr browser = m_client->GetBrowser()) browser->Reload();
      }
      break;
    case GameAction::CleanCookies: {
      // The game goes on while the player decides.
      ShowMessageBoxLater(NoticeBox(this, kCleanQuestion, MessageBoxButtons::YesNo),
                          [](MessageBoxAnswer answer) {
                            if (answer == MessageBoxAnswer::Yes && Platform().deleteAllCookies)
                              Platform().deleteAllCookies();
                          });
      break;
    }
    case GameAction::OpenPage:
      OpenInUserBrowser(c.address, OpenVerb::Default);
      break;
    case GameAction::None:
      break;
  }
}
