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

// The reserved context is known by its name: the toolkit keeps the one
// pointer to it.
const QString kReservedName = QStringLiteral("vexa-reserved-gl-context");

bool IsReserved(const QOpenGLContext* context) { return context && context->objectName() == kReservedName; }

void ReleaseSharedGlContext() {
  QOpenGLContext* context = qt_gl_global_share_context();
  if (!IsReserved(context)) return;
  qt_gl_set_global_share_context(nullptr);
  delete context;
}

}  // namespace

void ReserveSharedGlContext() {
  if (QCoreApplication::instance() || qt_gl_global_share_context()) return;
  auto* context = new QOpenGLContext;
  context->setObjectName(kReservedName);
  qt_gl_set_global_share_context(context);
  // Goes with the application object, while the platform is still there.
  qAddPostRoutine(ReleaseSharedGlContext);
}

bool MakeSharedGlContext() {
  QOpenGLContext* context = qt_gl_global_share_context();
  if (!context) return false;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (IsReserved(context) && !context->isValid() && screen) {
    // Made before there was a screen to take.
    context->setScreen(screen);
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
  }
  return context->isValid();
}
