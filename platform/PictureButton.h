#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A picture button: the image of its state drawn at its top-left corner,
// unscaled; a missing image draws nothing.
class PictureButton : public QAbstractButton {
  Q_OBJECT
 public:
  PictureButton(QWidget* parent, int id, const QRect& rect, int normalBitmap, int pressedBitmap);

  int Id() const { return m_id; }
  // The four slots: normal, pressed (selected), focused, disabled.
  void LoadBitmaps(int normal, int selected, int focused, int disabled);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int m_id;
  QPixmap m_normal, m_selected, m_focused, m_disabled;
};

// ":/bitmaps/N.bmp"
QPixmap LoadBitmapResource(int id);
