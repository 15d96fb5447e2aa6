// The Pi workload: the spigot algorithm of Rabinowitz and Wagon in 32-bit signed integers.
//
// Each pass runs once over the whole remainder array, from the top entry down, with a
// multiply-add, a division and a remainder by a divisor that changes at every step, and yields
// one raw digit from 0 to 10. The raw digits go through PiDigitWriter, which holds back the
// predigit and any run of nines until it knows whether a carry (a raw 10) will raise them.
//
// Division stays the hardware's signed division: the divisor changes at every step, so there
// is nothing to precompute, and this is the instruction mix the benchmark is meant to time.
// Everything is allocated before the first pass.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace workloads {

// What a text position holds when no step writes it: the positions past the last write after
// a stop request, and those of nines still held when the passes end.
inline constexpr char kPiUnwritten = '?';

// Longest remainder array whose arithmetic fits in 32 bits: an entry a[j] never exceeds 2j and
// a carry never exceeds 20, so every intermediate x stays below 40 * len.
inline constexpr std::int64_t kMaxPiArrayLength = std::numeric_limits<std::int32_t>::max() / 40;

// Writes the text from raw pass digits. Positions are numbered from 1; position w is the
// string's index w - 1.
class PiDigitWriter {
 public:
  explicit PiDigitWriter(std::string& text) : text_(text) {}

  void Put(std::int32_t q) {
    if (q == 9) {
      ++held_;
    } else if (q == 10) {
      WriteRun(predigit_ + 1, '0');
      predigit_ = 0;
    } else {
      WriteRun(predigit_, '9');
      predigit_ = q;
    }
  }

  // The last predigit; nines still held stay unwritten.
  void Finish() { Write(position_, predigit_); }

  std::int32_t position() const { return position_; }
  std::int32_t held() const { return held_; }
  std::int32_t predigit() const { return predigit_; }

 private:
  void Write(std::int32_t w, std::int32_t digit) {
    text_[static_cast<std::size_t>(w - 1)] = static_cast<char>('0' + digit);
  }

  // The pending predigit, then the held nines as `nine` (9, or 0 after a carry).
  void WriteRun(std::int32_t first, char nine) {
    Write(position_, first);
    for (std::int32_t i = 1; i <= held_; ++i) {
      text_[static_cast<std::size_t>(position_ + i - 1)] = nine;
    }
    position_ += held_ + 1;
    held_ = 0;
  }

  std::string& text_;
  std::int32_t position_ = 1;
  std::int32_t held_ = 0;
  std::int32_t predigit_ = 0;
};

// The program's probe: no work at all.
struct NoPiProbe {
  static void OnPass(std::int32_t /*rawDigit*/) noexcept {}
};

// Sizes `text` to n + 1 characters, all kPiUnwritten, and fills it with "0" and the first n
// digits of Pi (the last may be one short for some small n, as the array length n*10/3 leaves
// it approximate). A negative n counts as 0. The stop flag is read once before every pass; a
// stop leaves the finished passes' characters and skips the final predigit.
// Throws std::length_error, before allocating, when n*10/3 exceeds kMaxPiArrayLength (n above
// about 16 million), where the 32-bit arithmetic would overflow.
template <class Probe>
void BasicCalcPi(std::int32_t n, std::string& text, const std::atomic<bool>& terminated) {
  const std::int64_t len64 = n > 0 ? std::int64_t{n} * 10 / 3 : 0;
  if (len64 > kMaxPiArrayLength) {
    throw std::length_error("CalcPi: digit count too large for 32-bit arithmetic");
  }
  const auto len = static_cast<std::int32_t>(len64);
  std::vector<std::int32_t> remainders(static_cast<std::size_t>(len), 2);
  text.assign(static_cast<std::size_t>(n > 0 ? n : 0) + 1, kPiUnwritten);
  std::int32_t* const a = remainders.data();
  PiDigitWriter writer(text);

  for (std::int32_t pass = 0; pass < n; ++pass) {
    if (terminated.load(std::memory_order_relaxed)) {
      return;
    }
    std::int32_t q = 0;
    std::int32_t d = 2 * (len - 1) + 1;
    for (std::int32_t j = len - 1; j >= 0; --j) {
      const std::int32_t x = 10 * a[j] + q * (j + 1);
      a[j] = x % d;
      q = x / d;
      d -= 2;
    }
    a[0] = q % 10;
    q = q / 10;
    writer.Put(q);
    Probe::OnPass(q);
  }
  writer.Finish();
}

extern template void BasicCalcPi<NoPiProbe>(std::int32_t, std::string&, const std::atomic<bool>&);

inline void CalcPi(std::int32_t n, std::string& text, const std::atomic<bool>& terminated) {
  BasicCalcPi<NoPiProbe>(n, text, terminated);
}

}  // namespace workloads
