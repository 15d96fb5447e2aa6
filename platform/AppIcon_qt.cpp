#include <QImage>
#include <QPixmap>

#include "platform/AppIconPixels.h"
#include "platform/AppIcon_qt.h"

namespace plat {

QIcon ApplicationIcon() {
  QIcon icon;
  for (const int size : kAppIconSizes) {
    const std::vector<std::uint8_t> pixels = AppIconPixels(size);
    // The image only borrows the pixels: copied before they go.
    const QImage image(pixels.data(), size, size, size * 4, QImage::Format_RGBA8888);
    icon.addPixmap(QPixmap::fromImage(image.copy()));
  }
  return icon;
}

}  // namespace plat
