// The window's tests on Win32 share the program's application object. Listing the tests opens
// no window, so the list can be taken without a display.
#include <gtest/gtest.h>

#include "platform/window/Forms.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!::testing::GTEST_FLAG(list_tests)) {
    plat::Application->Initialize();
    plat::Application->Title = "MIRELT Tandrel Threads Benchmark";
  }
  const int result = RUN_ALL_TESTS();
  plat::Application->DestroyMainForm();
  return result;
}
