// Format and FloatToStrF on any format text, separators and values. Fields, split at 0x01:
// the format, the decimal separator, the thousands separator, then the bytes of a long double
// and of an int32 (shorter fields are padded with zeros). A format that does not fit its
// arguments may raise EConvertError; any other exception, or a crash, is a finding.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzInput.h"
#include "platform/system/SysUtils.h"

namespace {

template <class T>
T FromBytes(const std::string& bytes) {
  T value{};
  std::memcpy(&value, bytes.data(), bytes.size() < sizeof(T) ? bytes.size() : sizeof(T));
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> fields = fuzz::Fields(data, size, '\x01');
  fields.resize(5);
  const std::string& format = fields[0];
  const plat::TFormatSettings settings{fields[1], fields[2]};
  // Any bit pattern: infinities, NaNs, denormals and the x87 format's invalid encodings.
  const auto real = FromBytes<long double>(fields[3]);
  const auto integer = FromBytes<std::int32_t>(fields[4]);

  try {
    plat::Format(format, {integer, real, format}, settings);
  } catch (const plat::EConvertError&) {
  }
  try {
    plat::Format(format, {real, real, integer}, settings);
  } catch (const plat::EConvertError&) {
  }
  // Every precision and digit count, in and out of range.
  const std::string text = plat::FloatToStrF(real, plat::TFloatFormat::ffNumber, integer % 40 - 10,
                                             (integer / 40) % 40 - 10, settings);
  if (text.empty()) {
    fuzz::Fail("FloatToStrF gave an empty text");
  }
  return 0;
}
