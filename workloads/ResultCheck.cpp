#include "workloads/ResultCheck.h"

#include "workloads/FibKernel.h"
#include "workloads/PiDigits.h"

namespace workloads {

namespace {

std::string Who(const TWorkerIdentity& worker) {
  std::string who = "Computation error: worker " + worker.name + " #" + std::to_string(worker.copy);
  if (worker.processor >= 0) {
    who += " on processor " + std::to_string(worker.processor);
  }
  return who;
}

// What a text position holds, for the message: a digit as itself, anything else quoted.
std::string Shown(char c) {
  if (c >= '0' && c <= '9') {
    return std::string(1, c);
  }
  std::string quoted(3, '\'');  // built in place: GCC 12 at -O3 warns falsely of "'" + ...
  quoted[1] = c;
  return quoted;
}

// Where text index i is: the spigot writes the predigit "0", then the 3, then the decimals.
std::string Place(std::size_t i) {
  if (i == 0) {
    return "as the leading 0";
  }
  if (i == 1) {
    return "before the point";
  }
  return "as digit " + std::to_string(i - 1) + " after the point";
}

}  // namespace

std::int32_t ExpectedFib(std::int32_t n) {
  std::int32_t previous = 1;  // F(k - 1)
  std::int32_t current = 1;   // F(k), from k = 2
  for (std::int32_t k = 3; k <= n; ++k) {
    const std::int32_t next = WrappingAdd(current, previous);
    previous = current;
    current = next;
  }
  return current;
}

std::optional<std::string> CheckFib(const TWorkerIdentity& worker, std::int32_t n,
                                    std::int32_t result) {
  const std::int32_t expected = ExpectedFib(n);
  if (result == expected) {
    return std::nullopt;
  }
  return Who(worker) + " returned " + std::to_string(result) + ", expected " +
         std::to_string(expected);
}

std::string_view KnownPiText() {
  return {kKnownPiText, sizeof kKnownPiText - 1};
}

bool PiCheckable(std::int32_t n) {
  return static_cast<std::int64_t>(n) < static_cast<std::int64_t>(KnownPiText().size());
}

std::optional<std::string> CheckPi(const TWorkerIdentity& worker, std::int32_t n,
                                   std::string_view text) {
  if (!PiCheckable(n)) {
    return std::nullopt;
  }
  const std::size_t length = static_cast<std::size_t>(n > 0 ? n : 0) + 1;
  if (text.size() != length) {
    return Who(worker) + " returned " + std::to_string(text.size()) + " characters, expected " +
           std::to_string(length);
  }
  const std::string_view known = KnownPiText();
  const bool exact = length == known.size();
  const std::size_t checked = exact || length == 1 ? length : length - 1;
  for (std::size_t i = 0; i < checked; ++i) {
    if (text[i] != known[i]) {
      return Who(worker) + " returned " + Shown(text[i]) + " " + Place(i) + ", expected " +
             Shown(known[i]);
    }
  }
  return std::nullopt;
}

}  // namespace workloads
