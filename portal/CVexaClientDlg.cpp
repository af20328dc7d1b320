/*
 * Runs the portal: a frameless window in the shape of its skin, with picture buttons and an
 * embedded browser, from which game windows open. OnInitDialog prepares the window; the first
 * normal paint or a fallback timer then starts the engine. Hovering over a game link prepares a
 * spare game window after a delay, and following a link opens that spare or a new window while the
 * portal hides. A game window's closed signal brings the portal back. Events, timers and queued
 * calls share the members without a lock, so they must stay on one thread.
 */
#include "portal/CVexaClientDlg.h"

#include <QApplication>
#include <QBackingStore>
#include <QBitmap>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "browser/VexaSimleClient.h"
#include "edition/Edition.h"
#include "engine/Engine.h"
#include "game/GameWindowRules.h"
#include "game/VexaGameView.h"
#include "platform/ArtCache.h"
#include "platform/Desktop.h"
#include "platform/Later.h"
#include "platform/Minimize.h"
#include "platform/PictureButton.h"
#include "platform/Trace.h"
#include "portal/PortalCommands.h"
#include "portal/RuntimeSettings.h"

namespace {
constexpr int kPortalWidth = 1200;
constexpr int kPortalHeight = 700;
constexpr int kEngineStartFallbackMs = 200;
}  // namespace

QIcon LoadAppIcon() {
  QIcon icon;
  // Several sizes are added so that Qt can pick a fitting one instead of scaling a single picture.
  for (int size : {16, 32, 48, 64, 128}) icon.addFile(QStringLiteral(":/icon/128-%1.png").arg(size));
  icon.addFile(QStringLiteral(":/icon/128.png"));
  return icon;
}

CVexaClientDlg::CVexaClientDlg(Engine& engine, Desktop& desktop, RuntimeSettings settings, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_client(std::make_shared<VexaSimleClient>()),
      m_engine(engine),
      m_desktop(desktop),
      m_settings(std::move(settings)),
      m_hIcon(LoadAppIcon()) {
  setObjectName(QStringLiteral("portal"));
  // Without this, the pixels cleared by SkinWithSeeThrough would not let the desktop show through.
  setAttribute(Qt::WA_TranslucentBackground);
  move(0, 0);
  m_client->SetDelegate(this);
}

// The engine is handed the shared client too, so the client may outlive this window and must not
// keep a pointer to it.
CVexaClientDlg::~CVexaClientDlg() { m_client->SetDelegate(nullptr); }

bool CVexaClientDlg::OnInitDialog() {
  m_nEdition = BuildEdition();
  m_nSkinPending = 1;
  setWindowIcon(m_hIcon);
  setFixedSize(kPortalWidth, kPortalHeight);
  setWindowTitle(ProfileFor(m_nEdition).WindowText);
  CreateButtons();

  m_spareDelay.setSingleShot(true);
  m_spareDelay.setInterval(kSpareGameDelayMs);
  connect(&m_spareDelay, &QTimer::timeout, this, &CVexaClientDlg::MakeSpareGameWindow);
  m_spareLinger.setSingleShot(true);
  m_spareLinger.setInterval(kSpareGameLingerMs);
  connect(&m_spareLinger, &QTimer::timeout, this, [this] {
    // The pointer is cleared at once, though the window goes only later from the event loop, so
    // OpenGameWindow cannot pick a window that is about to be deleted.
    if (m_spareGame) m_spareGame->deleteLater();
    m_spareGame = nullptr;
  });
  // The player sees the portal at once: the engine starts right after the
  // first paint, or shortly anyway when the window is not painted.
  QTimer::singleShot(kEngineStartFallbackMs, this, &CVexaClientDlg::StartBrowser);

  ApplySkinMask();
  return true;
}

void CVexaClientDlg::StartBrowser() {
  // Both the fallback timer and the call queued by paintEvent arrive here; the first one starts
  // the engine and the rest do nothing.
  if (m_browserStarted) return;
  m_browserStarted = true;
  m_engine.Start(m_settings);
  m_engine.CreateBrowser(this, QRect(460, 174, 636, 418), m_client, PortalStartAddress(m_nEdition));
}

void CVexaClientDlg::OnOpenOutside(const QString& url) { OpenInUserBrowser(m_desktop, url); }

void CVexaClientDlg::OnGameLinkFollowed(const QString& url) {
  // Opening hides the portal and may create a window, which is kept out of the client's
  // notification.
  Later(this, [this, url] { OpenGameWindow(url); });
}

namespace {
QString SkinPath() { return BitmapPath(kPortalSkinBitmap); }
}  // namespace

VexaGameView* CVexaClientDlg::NewGameWindow() {
  auto* game = new VexaGameView(this, m_engine, m_desktop);
  // A deleted game window leaves a null entry behind; dropping these keeps the list from growing
  // with each game.
  m_games.removeIf([](const QPointer<VexaGameView>& g) { return g.isNull(); });
  m_games.append(game);
  // The portal returns when any game window reports closed, even if others are still open.
  connect(game, &VexaGameView::closed, this, [this] {
    showNormal();
    raise();
    activateWindow();
  });
  return game;
}

void CVexaClientDlg::StepAside() {
  hide();
  // A game may run for hours: meanwhile the portal keeps no window-sized
  // picture, neither its skin nor its window's backing store. Its next
  // paint makes both again.
  m_brushSkin = QPixmap();
  // Without this flag the next paint would find an empty brush and draw no skin.
  m_nSkinPending = 1;
  ForgetArt(SkinPath());
  if (QBackingStore* store = backingStore()) store->resize(QSize(1, 1));
}

void CVexaClientDlg::MakeSpareGameWindow() {
  // Checked when the delay ends, not when it starts: the portal may have been hidden or a game
  // opened meanwhile.
  if (!MakesSpareGameWindow(m_spareGame != nullptr, isVisible(), OpenGameWindows(),
                            m_engine.IsSingleProcessRun()))
    return;
  m_spareGame = NewGameWindow();
  m_spareGame->Prepare();
  // The pointer may have left the link during the delay. That leave event found no spare and
  // started no timer, so the linger time starts here.
  if (!m_pointerOnGameLink) m_spareLinger.start();
}

void CVexaClientDlg::CreateButtons() {
  for (const PortalButtonSpec& b : kPortalButtons) {
    auto* button = new PictureButton(this, b.id, b.rect, b.normalBitmap, b.pressedBitmap);
    const int id = b.id;
    connect(button, &QAbstractButton::clicked, this, [this, id] { OnPortalCommand(id); });
  }
}

void CVexaClientDlg::ApplySkinMask() {
  // The image is kept for the first paint, which makes the pixmap from it without asking for it
  // again.
  m_skinImage = ArtImage(SkinPath());
  if (m_skinImage.isNull()) return;
  setMask(SkinMask(m_skinImage));
}

QBitmap SkinMask(const QImage& skin) {
  // Pure black is see-through and lets clicks pass; (0,0,1) stays.
  return QBitmap::fromImage(skin.createMaskFromColor(qRgb(0, 0, 0), Qt::MaskInColor), Qt::MonoOnly);
}

QImage SkinWithSeeThrough(const QImage& skin) {
  // This format has 32 bits a pixel, which lets each line be read as QRgb below.
  QImage out = skin.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      // Alpha is ignored in the test: 0xFF000000 becomes 0, fully transparent, while 0xFF000001
      // stays.
      if ((line[x] & 0x00FFFFFFu) == 0) line[x] = 0;
    }
  }
  return out;
}

void CVexaClientDlg::paintEvent(QPaintEvent*) {
  Trace(kPortalPaintTrace);
  QPainter p(this);
  // This branch returns before the skin is touched, so a pending skin still gets made at the next
  // normal paint.
  if (isMinimized()) {
    const int size = style()->pixelMetric(QStyle::PM_LargeIconSize);
    // The icon is centred: a width of 1200 and a size of 32 give x = 1169 / 2 = 584.
    m_hIcon.paint(&p, (width() - size + 1) / 2, (height() - size + 1) / 2, size, size);
    return;
  }
  if (m_nSkinPending) {
    if (m_skinImage.isNull()) m_skinImage = ArtImage(SkinPath());
    if (!m_skinImage.isNull())
      m_brushSkin = QPixmap::fromImage(SkinWithSeeThrough(std::exchange(m_skinImage, QImage())));
    // Cleared even when the picture is missing, so that it is not looked for at every paint.
    m_nSkinPending = 0;
  }
  if (!m_brushSkin.isNull()) p.drawPixmap(0, 0, m_brushSkin);
  // Queued, so that this paint ends before the engine starts.
  if (!m_browserStarted) QMetaObject::invokeMethod(this, &CVexaClientDlg::StartBrowser, Qt::QueuedConnection);
}

void CVexaClientDlg::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  // The window manager moves it where there is one; else the window itself.
  if (windowHandle() && windowHandle()->startSystemMove()) return;
  // With the pointer at (300, 200) and the window at (100, 50) the offset is (200, 150); a pointer
  // moved to (310, 200) then puts the window at (110, 50).
  m_dragOffset = e->globalPosition().toPoint() - pos();
}

void CVexaClientDlg::mouseMoveEvent(QMouseEvent* e) {
  // The offset stays empty when the system move took over, so the window is not moved twice.
  if (m_dragOffset && (e->buttons() & Qt::LeftButton)) move(e->globalPosition().toPoint() - *m_dragOffset);
}

void CVexaClientDlg::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) m_dragOffset.reset();
  QWidget::mouseReleaseEvent(e);
}

void CVexaClientDlg::closeEvent(QCloseEvent* e) {
  // The event is refused whatever the answer; a Yes ends the run through exit instead.
  e->ignore();
  OnClose();
}

void CVexaClientDlg::OnClose() {
  if (ShowMessageBox(m_desktop, NoticeBox(this, kCloseQuestion, MessageBoxButtons::YesNo)) !=
      MessageBoxAnswer::Yes)
    return;
  // The portal disappears at once, while the event loop is still winding down.
  hide();
  QCoreApplication::exit(0);
}

void CVexaClientDlg::OnPortalCommand(int id) {
  const PortalCommand c = DecidePortalCommand(id, m_nEdition);
  switch (c.action) {
    case PortalAction::Close:
      OnClose();
      break;
    case PortalAction::Minimize:
      MinimizeWindow(this);
      break;
    case PortalAction::OpenPage:
      OpenInUserBrowser(m_desktop, c.address);
      break;
    case PortalAction::DeleteCookies:
      m_engine.DeleteAllCookies();
      break;
    case PortalAction::Home:
      // Home loads inside the embedded browser, whereas OpenPage leaves for the user's own.
      if (m_client) m_client->LoadInFocusedFrame(c.address);
      break;
    case PortalAction::None:
      break;
  }
}

VexaGameView* CVexaClientDlg::SpareGameWindow() const { return m_spareGame.data(); }

int CVexaClientDlg::OpenGameWindows() const {
  // Deleted windows and those not opened, such as a spare still waiting, do not count towards the
  // limit.
  return static_cast<int>(std::count_if(m_games.cbegin(), m_games.cend(),
                                        [](const QPointer<VexaGameView>& g) { return g && g->IsOpened(); }));
}

void CVexaClientDlg::OnGameLinkHovered(bool onGameLink) {
  Later(this, [this, onGameLink] { GameLinkHovered(onGameLink); });
}

void CVexaClientDlg::GameLinkHovered(bool onGameLink) {
  m_pointerOnGameLink = onGameLink;
  if (!onGameLink) {
    // Starting a running timer restarts it, so the linger time counts from the latest leave.
    if (m_spareGame) m_spareLinger.start();
    return;
  }
  m_spareLinger.stop();
  // Further hovers do not restart a running delay, and an existing spare is simply kept.
  if (!m_spareGame && !m_spareDelay.isActive()) m_spareDelay.start();
}

void CVexaClientDlg::OpenGameWindow(QString url) {
  if (!MayOpenGameWindow(OpenGameWindows())) {
    Trace(QStringLiteral("VexaClient: too many game windows open, request ignored\n"));
    return;
  }
  m_spareLinger.stop();
  m_spareDelay.stop();
  VexaGameView* game = m_spareGame ? m_spareGame.data() : NewGameWindow();
  // The window is in use from here on: the linger timer can no longer delete it, and a later hover
  // may prepare another.
  m_spareGame = nullptr;
  StepAside();
  game->Open(url);
  game->show();
  // Also where no window manager gives it the keyboard.
  game->activateWindow();
}
