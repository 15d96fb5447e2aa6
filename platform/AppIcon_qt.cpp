#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "platform/AppIcon_qt.h"

namespace plat {

namespace {

QPixmap DrawIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 32.0, size / 32.0);

  // Crown and button of the stopwatch.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x40, 0x40, 0x48));
  painter.drawRoundedRect(QRectF(13, 1, 6, 4), 1, 1);
  painter.drawRect(QRectF(15, 4, 2, 3));

  // Face.
  painter.setBrush(QColor(0x1f, 0x5f, 0xbf));
  painter.drawEllipse(QRectF(3, 6, 26, 26));
  painter.setBrush(QColor(0xf4, 0xf6, 0xfa));
  painter.drawEllipse(QRectF(6, 9, 20, 20));

  // Two hands, one per worker thread: red and green, from the centre.
  const QPointF centre(16, 19);
  painter.setPen(QPen(QColor(0xd0, 0x30, 0x30), 2.2, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(centre, QPointF(16, 11));
  painter.setPen(QPen(QColor(0x20, 0x90, 0x40), 2.2, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(centre, QPointF(22.5, 22.5));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x40, 0x40, 0x48));
  painter.drawEllipse(centre, 1.6, 1.6);
  return pixmap;
}

}  // namespace

QIcon ApplicationIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128}) {
    icon.addPixmap(DrawIcon(size));
  }
  return icon;
}

}  // namespace plat
