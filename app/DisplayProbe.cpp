// tandrel-display-probe: whether the window can open here. It starts the window system exactly
// as the program does and stops there, so a launcher can choose the console runner instead of
// a window that would only fail. Status 0 when a window can open; otherwise the program's own
// one-line reason on standard error and status 1.
#include "platform/window/Forms.h"

int main() {
  plat::Application->Initialize();
  return 0;
}
