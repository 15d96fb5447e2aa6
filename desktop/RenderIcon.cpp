// tandrel-render-icon SIZE FILE: writes the program's icon as a SIZE x SIZE PNG, with the
// renderer the window itself uses, so that the installed icons match the window's.
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/window/AppIcon_qt.h"

int main(int argc, char** argv) {
  int size = 0;
  if (argc == 3) {
    size = std::atoi(argv[1]);
  }
  if (size < 1 || size > 4096) {
    std::fputs("Usage: tandrel-render-icon SIZE FILE (SIZE from 1 to 4096)\n", stderr);
    return 2;
  }
  if (!plat::ApplicationIconImage(size).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "tandrel-render-icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
