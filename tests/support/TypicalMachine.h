// A typical machine for the tests that create the window: its processor and operating-system
// keys, and the window created on it.
#pragma once

#include "platform/system/Registry.h"

namespace gui_test {

plat::TMemoryRegistry TypicalMachineRegistry();

// Creates frmThreads as the program does, on the typical machine: fake clocks reset, "." and ","
// as separators, and a fresh completion queue.
void CreateWindowOnTypicalMachine();

extern const char* const kCpuKey;
extern const char* const kOsKey;

}  // namespace gui_test
