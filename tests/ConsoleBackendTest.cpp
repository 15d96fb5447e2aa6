// The window layer's console backend: its error report on standard error.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/window/Forms.h"

namespace {

// Passes each case's exception to the application's handler with standard error captured, and
// expects exactly the message, a full stop and a newline.
TEST(ConsoleBackendTest, TheErrorReportCarriesTheWholeMessage) {
  struct Case {
    const char* what;
    std::string message;
    bool ownError;
    std::string shown;
  };
  const char quoted[] = "'4\0 2' is not a valid integer value";
  // The explicit length keeps the text after the embedded NUL, where a pointer alone would stop at
  // "'4"; minus one drops the literal's terminator.
  const std::string nul(quoted, sizeof quoted - 1);
  const Case cases[] = {
      {"a NUL byte in a quoted value", nul, true, nul + ".\n"},
      {"a library's error keeps its what()", "bad allocation", false, "bad allocation.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    if (c.ownError) {
      plat::Application->HandleException(plat::EConvertError(c.message));
    } else {
      plat::Application->HandleException(std::runtime_error(c.message));
    }
    // Reading the text also ends the capture, so the next case can start its own.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.shown);
  }
}

}  // namespace
