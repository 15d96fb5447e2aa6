// Splits a fuzzer's input into text fields at a separator byte, so that seed files stay
// readable text and every field can take any length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fuzz {

inline std::vector<std::string> Fields(const std::uint8_t* data, std::size_t size, char separator) {
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == separator) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// Stops the run as a crash, with the reason on standard error: a wrong result is a finding
// too, not only a memory error.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz property violated: %s\n", what);
  __builtin_trap();
}

}  // namespace fuzz
