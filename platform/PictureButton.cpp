/*
 * Draws a button as one of four pictures fetched by number from the art cache; the constructor
 * fills the slots and each repaint picks one.
 */
#include "platform/PictureButton.h"

#include <QPainter>

#include "platform/ArtCache.h"

QPixmap LoadBitmapResource(int id) {
  const QImage image = ArtImage(BitmapPath(id));
  return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

PictureButton::PictureButton(QWidget* parent, int id, const QRect& rect, int normalBitmap, int pressedBitmap)
    : QAbstractButton(parent), m_id(id) {
  setObjectName(QStringLiteral("button%1").arg(id));
  setProperty("controlId", id);
  // A click leaves the keyboard focus where it was.
  setFocusPolicy(Qt::NoFocus);
  setGeometry(rect);
  // Two pictures fill four slots: focused and disabled start out as the normal one.
  LoadBitmaps(normalBitmap, pressedBitmap, normalBitmap, pressedBitmap);
  show();
}

void PictureButton::LoadBitmaps(int normal, int selected, int focused, int disabled) {
  m_normal = LoadBitmapResource(normal);
  m_selected = LoadBitmapResource(selected);
  m_focused = LoadBitmapResource(focused);
  m_disabled = LoadBitmapResource(disabled);
}

void PictureButton::paintEvent(QPaintEvent*) {
  // Disabled wins over pressed, and pressed over focused.
  const QPixmap& image = !isEnabled() ? m_disabled
                         : isDown()   ? m_selected
                         : hasFocus() ? m_focused
                                      : m_normal;
  if (image.isNull()) return;
  QPainter p(this);
  p.drawPixmap(0, 0, image);
}
