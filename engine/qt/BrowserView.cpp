#include "engine/qt/BrowserView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>

#include "engine/qt/QtEngineParts.h"
#include "platform/Later.h"
#include "platform/SteadyClock.h"
#include "platform/Trace.h"

namespace {

// Left of any parent a launcher window has.
constexpr int kParkedOffset = 100000;

int WindowsKeyCode(int qtKey) {
  if (qtKey == Qt::Key_Escape) return 0x1B;
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
  if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) return qtKey;
  if (qtKey == Qt::Key_Equal || qtKey == Qt::Key_Plus) return 0xBB;
  if (qtKey == Qt::Key_Minus) return 0xBD;
  return 0;
}

// The engine's menu as the client sees it.
class QtMenuModel : public MenuModel {
 public:
  QtMenuModel(QMenu* menu, BrowserView* view) : m_menu(menu), m_view(view) {}
  int GetCount() const override { return static_cast<int>(m_menu->actions().size()); }
  void AddSeparator() override { m_menu->addSeparator(); }
  void AddItem(int commandId, const QString& label) override {
    QAction* action = m_menu->addAction(label);
    QPointer<BrowserView> view = m_view;
    QObject::connect(action, &QAction::triggered, m_view, [view, commandId] {
      if (view) view->Client()->OnContextMenuCommand(view->Handle(), commandId);
    });
  }

 private:
  QMenu* m_menu;
  BrowserView* m_view;
};

}  // namespace

BrowserView::BrowserView(QWidget* parent, QtEngineParts& parts, std::shared_ptr<BrowserClient> client,
                         bool popup, Use use)
    : QWebEngineView(parent), m_parts(parts), m_client(std::move(client)), m_spare(use == Use::Spare) {
  if (!m_spare) ++m_parts.liveViews;
  m_handle = std::make_shared<QtBrowser>(this, m_parts.nextHandle++, popup);
  m_page = new BrowserPage(m_parts.profile, this, *this);
  setPage(m_page);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  // Takes the keys itself while the engine has no input widget in it.
  setFocusPolicy(Qt::StrongFocus);
  m_client->OnAfterCreated(m_handle);
}

BrowserView::~BrowserView() {
  m_client->OnBeforeClose(m_handle);
  // The page goes before the view and long before the profile.
  setPage(nullptr);
  delete m_page;
  if (!m_spare) --m_parts.liveViews;
}

void BrowserView::OpenPopup(QWebEngineNewWindowRequest& request) {
  auto* popup = new BrowserView(window(), m_parts, m_client, true);
  popup->setWindowFlag(Qt::Window, true);
  popup->setAttribute(Qt::WA_DeleteOnClose);
  request.openIn(popup->page());
  popup->show();
}

void BrowserView::ShowWhenLoaded(int maxWaitMs) {
  // Shown at once, at its size, but outside its parent until then: the
  // engine lays a hidden view's page out at 0x0 (6.10), and a page that
  // lays itself out at load would keep that.
  const QPoint place = pos();
  move(place.x() - kParkedOffset, place.y());
  show();
  m_showPending = true;
  auto reveal = [this, place] {
    if (!m_showPending) return;
    m_showPending = false;
    move(place);
  };
  connect(m_page, &QWebEnginePage::loadFinished, this, reveal, Qt::SingleShotConnection);
  QTimer::singleShot(maxWaitMs, this, reveal);
}

namespace {
// A blank page ends within a renderer's start; this only keeps a load from
// waiting for ever.
constexpr int kBlankPageMaxWaitMs = 2000;
}  // namespace

void BrowserView::LoadBlank() {
  m_blankLoading = true;
  m_forgetBlankStart = true;
  // Back becomes possible once the next page has committed: the moment the
  // blank entry can go.
  connect(m_page->action(QWebEnginePage::Back), &QAction::changed, this, &BrowserView::ForgetBlankStart,
          Qt::QueuedConnection);
  connect(m_page, &QWebEnginePage::loadingChanged, this, &BrowserView::ForgetBlankStart,
          Qt::QueuedConnection);
  auto done = [this] {
    if (!m_blankLoading) return;
    m_blankLoading = false;
    if (!m_afterBlank.isEmpty()) m_page->load(std::exchange(m_afterBlank, QUrl()));
  };
  connect(m_page, &QWebEnginePage::loadFinished, this, done, Qt::SingleShotConnection);
  // Should the blank page never end, what waits for it still loads.
  QTimer::singleShot(kBlankPageMaxWaitMs, this, done);
  m_page->load(QUrl(QStringLiteral("about:blank")));
}

void BrowserView::ForgetBlankStart() {
  if (!m_forgetBlankStart) return;
  QWebEngineHistory* history = m_page->history();
  if (history->count() < 2 || history->currentItemIndex() < 1) return;
  m_forgetBlankStart = false;
  disconnect(m_page->action(QWebEnginePage::Back), &QAction::changed, this, &BrowserView::ForgetBlankStart);
  disconnect(m_page, &QWebEnginePage::loadingChanged, this, &BrowserView::ForgetBlankStart);
  // Keeps the current entry only.
  if (history->itemAt(0).url() == QUrl(QStringLiteral("about:blank"))) history->clear();
}

void BrowserView::Load(const QUrl& url) {
  if (m_blankLoading) {
    m_afterBlank = url;
    return;
  }
  m_page->load(url);
}

void BrowserView::TakeIntoUse() {
  if (!m_spare) return;
  m_spare = false;
  ++m_parts.liveViews;
}

bool BrowserView::event(QEvent* e) {
  // Qt WebEngine 6.4 to 6.10: keys go to the engine's render widget, a
  // child made by the engine (the view's focus proxy), never to the view.
  if (e->type() == QEvent::ChildAdded) {
    auto* child = static_cast<QChildEvent*>(e)->child();
    if (child && child->isWidgetType()) child->installEventFilter(this);
  }
  // Without that widget (its renderer is gone) they come here: F5 and the
  // menu must still bring the page back.
  if (!focusProxy() && HandleInput(e)) return true;
  return QWebEngineView::event(e);
}

bool BrowserView::eventFilter(QObject* watched, QEvent* e) {
  if (watched == focusProxy() && HandleInput(e)) return true;
  return QWebEngineView::eventFilter(watched, e);
}

bool BrowserView::HandleInput(QEvent* e) {
  // Events from the window system only: a page's made-up DOM events never get here.
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
      m_lastUserInputMs = SteadyClockMs();
      if (auto* p = qobject_cast<BrowserPage*>(page())) p->PlayerPressed();
      break;
    case QEvent::KeyPress: {
      const auto* k = static_cast<QKeyEvent*>(e);
      m_lastUserInputMs = SteadyClockMs();
      if (auto* p = qobject_cast<BrowserPage*>(page())) p->PlayerPressed();
      m_keys.Pressed(KeyPairing::KeyOf(k->nativeScanCode(), k->key()));
      break;
    }
    case QEvent::KeyRelease: {
      // A release whose press went elsewhere (the Enter that closed a
      // dialog) is not the page's.
      const auto* k = static_cast<QKeyEvent*>(e);
      if (!k->isAutoRepeat() && !m_keys.Released(KeyPairing::KeyOf(k->nativeScanCode(), k->key())))
        return true;
      break;
    }
    default:
      break;
  }
  PreKey(e);
  // Qt WebEngine 6.4 to 6.10: the menu request comes from the renderer.
  // The engine swallows a right click it cannot serve; on a page whose
  // renderer is gone the launcher's own items (reload) are offered instead.
  if (e->type() == QEvent::ContextMenu && m_handle->PageDown()) {
    contextMenuEvent(static_cast<QContextMenuEvent*>(e));
    return true;
  }
  return false;
}

void BrowserView::PreKey(QEvent* e) {
  if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return;
  const auto* k = static_cast<QKeyEvent*>(e);
  KeyEvent event;
  event.type = e->type() == QEvent::KeyPress ? KeyEventType::RawKeyDown : KeyEventType::KeyUp;
  event.windows_key_code = WindowsKeyCode(k->key());
  event.modifiers = static_cast<int>(k->modifiers());
  m_client->OnPreKeyEvent(m_handle, event);  // never consumes the key
}

QMenu* BrowserView::BuildContextMenu() {
  QMenu* menu = nullptr;
  if (m_handle->PageDown()) {
    // A page whose renderer is gone has no engine menu (and asking the
    // engine for one then is not safe); the navigation part of it stands in,
    // so the reload item the user needs now is offered as on any page.
    menu = new QMenu(this);
    menu->addAction(page()->action(QWebEnginePage::Back));
    menu->addAction(page()->action(QWebEnginePage::Forward));
  } else {
    menu = createStandardContextMenu();
  }
  if (!menu) return nullptr;
  QtMenuModel model(menu, this);
  m_client->OnBeforeContextMenu(m_handle, model);
  if (menu->isEmpty()) {
    delete menu;
    return nullptr;
  }
  return menu;
}

void BrowserView::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = BuildContextMenu();
  if (!menu) return;
  menu->setAttribute(Qt::WA_DeleteOnClose, true);
  menu->popup(e->globalPos());
}
