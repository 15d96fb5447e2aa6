/*
 * Asks the system whether the standard error descriptor is a terminal.
 */
#include <unistd.h>

#include "platform/Terminal.h"

namespace plat {

bool StandardErrorIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

}  // namespace plat
