#include "engine/qt/SharedGlContext.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace {

QOpenGLContext* g_reserved = nullptr;

void ReleaseSharedGlContext() {
  if (qt_gl_global_share_context() == g_reserved) qt_gl_set_global_share_context(nullptr);
  delete g_reserved;
  g_reserved = nullptr;
}

}  // namespace

void ReserveSharedGlContext() {
  if (QCoreApplication::instance() || qt_gl_global_share_context()) return;
  g_reserved = new QOpenGLContext;
  qt_gl_set_global_share_context(g_reserved);
  // Goes with the application object, while the platform is still there.
  qAddPostRoutine(ReleaseSharedGlContext);
}

bool MakeSharedGlContext() {
  QOpenGLContext* context = qt_gl_global_share_context();
  if (!context) return false;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (context == g_reserved && !context->isValid() && screen) {
    // Made before there was a screen to take.
    context->setScreen(screen);
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
  }
  return context->isValid();
}
