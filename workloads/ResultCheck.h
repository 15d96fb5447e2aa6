// Checks of what a worker computed (--verify): the Fibonacci value against the exact series
// with the recursion's own 32-bit wrap-around, the Pi text against digits computed by another
// method. A wrong result means the machine computed wrongly (an unstable overclock, failing
// memory): the test reports it and fails. Nothing in the program produces a wrong result on
// purpose; tests hand these checks wrong results directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace workloads {

// Who computed a result, for the message.
struct TWorkerIdentity {
  std::string name;    // "Fib(46)"
  int copy = 1;        // from 1
  int processor = -1;  // where it ended; -1 unknown
};

// F(n) as BasicFib computes it: F(1) = F(2) = 1, 1 for every n <= 2, and each sum wrapped to
// 32-bit two's complement, which it leaves from n = 47 on (F(47) = 2,971,215,073 reads as
// -1,323,752,223). Linear in n.
std::int32_t ExpectedFib(std::int32_t n);

// None when right; else "Computation error: worker Fib(46) #3 on processor 5 returned
// 1836311904, expected 1836311903".
std::optional<std::string> CheckFib(const TWorkerIdentity& worker, std::int32_t n,
                                    std::int32_t result);

// "0" and the first 15,000 digits of Pi.
std::string_view KnownPiText();

// Whether a Pi text of n digits can be checked: n up to the known digits.
bool PiCheckable(std::int32_t n);

// None when right (or when n cannot be checked); else the first wrong character and where it
// is: "Computation error: worker Pi(15000) #2 on processor 1 returned 7 as digit 1234 after the
// point, expected 2". The spigot gets every digit of n = 15000 exactly; for other n the last
// digit may be one short (the remainder array of n * 10 / 3 entries is that approximate), so
// it is left out there.
std::optional<std::string> CheckPi(const TWorkerIdentity& worker, std::int32_t n,
                                   std::string_view text);

}  // namespace workloads
