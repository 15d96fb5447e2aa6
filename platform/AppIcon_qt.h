#pragma once

#include <QIcon>

namespace plat {

// The program's icon: a stopwatch face over two threads, drawn at the sizes a desktop asks for.
QIcon ApplicationIcon();

}  // namespace plat
