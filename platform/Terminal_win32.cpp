#include <io.h>

#include <cstdio>

#include "platform/Terminal.h"

namespace plat {

bool StandardErrorIsTerminal() {
  return _isatty(_fileno(stderr)) != 0;
}

}  // namespace plat
