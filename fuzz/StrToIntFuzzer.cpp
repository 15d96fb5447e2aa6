// StrToInt on any text: it returns a number that reads back the same, or raises its one
// conversion error quoting the whole text; nothing else.
#include <cstdint>
#include <string>

#include "fuzz/FuzzInput.h"
#include "platform/system/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const std::int32_t value = plat::StrToInt(text);
    if (plat::StrToInt(plat::IntToStr(value)) != value) {
      fuzz::Fail("IntToStr does not read back");
    }
  } catch (const plat::EConvertError& error) {
    if (error.Message != "'" + text + "' is not a valid integer value") {
      fuzz::Fail("the error does not quote the whole text");
    }
  }
  return 0;
}
