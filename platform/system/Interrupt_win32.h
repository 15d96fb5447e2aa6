// The console control handler, for tests that call it the way the system does: a console
// control event cannot always be sent to a process from another one (not under Wine, for one).
#pragma once

#include <windows.h>

namespace plat {

// Ctrl-C and Ctrl-Break set the interrupt flag to SIGINT, the console's closing, log-off and
// shut-down to SIGTERM. TRUE: handled, the process goes on. FALSE for a second request, so that
// the system's default handler ends the process at once.
BOOL WINAPI OnConsoleControlEvent(DWORD controlType);

}  // namespace plat
