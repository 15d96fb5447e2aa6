// A registry holding a typical machine's processor and operating-system keys, for the tests
// that create the window.
#pragma once

#include "platform/Registry.h"

namespace gui_test {

plat::TMemoryRegistry TypicalMachineRegistry();

extern const char* const kCpuKey;
extern const char* const kOsKey;

}  // namespace gui_test
