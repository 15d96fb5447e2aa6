#pragma once

#include <QIcon>
#include <QImage>

namespace plat {

// The program's icon, a stopwatch over two threads, rendered from the one SVG drawing that is
// also installed for the desktop: `size` by `size` pixels on a transparent background.
QImage ApplicationIconImage(int size);

// The icon at the sizes a desktop asks for.
QIcon ApplicationIcon();

}  // namespace plat
