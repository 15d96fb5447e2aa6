#include "platform/window/AppIcon_qt.h"

#include <QByteArray>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// kAppIconSvg: the text of desktop/tandrel-threads.svg, embedded at build time so that the
// window needs no file beside the executable.
#include "platform/window/AppIconSvg.h"

namespace plat {

QImage ApplicationIconImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QSvgRenderer renderer(QByteArray::fromRawData(kAppIconSvg, sizeof kAppIconSvg - 1));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  return image;
}

QIcon ApplicationIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addPixmap(QPixmap::fromImage(ApplicationIconImage(size)));
  }
  return icon;
}

}  // namespace plat
