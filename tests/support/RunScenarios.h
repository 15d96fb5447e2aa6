// Test runs scripted step by step, with the lines they must write. The window's tests and the
// console runner's tests play the same scripts and expect the same lines.
#pragma once

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace test_support {

struct TScriptStep {
  double advanceSeconds;  // the clocks move on by this much first
  char finish;            // then the running worker of this kind ('P' or 'F') completes
};

struct TRunScenario {
  const char* name;
  std::int32_t iterations;
  const char* fibN;
  bool pi;
  bool fib;
  std::vector<TScriptStep> steps;
  std::vector<std::string> lines;  // everything the test writes, start lines to empty line

  // gtest names a failing case by this, not by the bytes of the record.
  friend void PrintTo(const TRunScenario& scenario, std::ostream* out) { *out << scenario.name; }
};

// The case name of a value-parameterised test playing a scenario: its name in camel case,
// "both, one iteration" as BothOneIteration, since gtest accepts letters and digits only.
struct ScenarioCaseName {
  template <class ParamInfo>
  std::string operator()(const ParamInfo& info) const {
    std::string name;
    bool wordStart = true;
    for (const char* at = info.param.name; *at != '\0'; ++at) {
      const auto c = static_cast<unsigned char>(*at);
      if (std::isalnum(c) == 0) {
        wordStart = true;
        continue;
      }
      name += static_cast<char>(wordStart ? std::toupper(c) : c);
      wordStart = false;
    }
    return name;
  }
};

inline const std::vector<TRunScenario>& RunScenarios() {
  static const std::vector<TRunScenario> scenarios = {
      {.name = "pi alone",
       .iterations = 1,
       .fibN = "46",
       .pi = true,
       .fib = false,
       .steps = {{58.76, 'P'}},
       .lines = {"**** Test Starts ****", "Test, Score, Time(s)",
                 "====  =====  =======", "Pi(15000), 1,012.25, 58.76", "**** Test Ends ****", ""}},
      {.name = "both, one iteration",
       .iterations = 1,
       .fibN = "46",
       .pi = true,
       .fib = true,
       .steps = {{100, 'F'}, {0, 'P'}},
       .lines = {"**** Test Starts ****", "Test, Score, Time(s)",
                 "====  =====  =======", "Fib(46), 1,117.20, 100.00", "Pi(15000), 1,153.30, 100.00",
                 "2xThreads, 1,153.30, 100.00", "**** Test Ends ****", ""}},
      {.name = "both, two iterations, Pi last",
       .iterations = 2,
       .fibN = "46",
       .pi = true,
       .fib = true,
       .steps = {{115.33, 'F'}, {0, 'P'}, {115.33, 'F'}, {0, 'P'}},
       .lines = {"**** Test Starts ****", "Test, Score, Time(s)",
                 "====  =====  =======", "Fib(46), 968.70, 115.33", "Pi(15000), 1,000.00, 115.33",
                 "Fib(46), 968.70, 115.33", "Pi(15000), 1,000.00, 115.33",
                 "2xThreads, 1,000.00, 115.33", "Total test time: 230.66 s", "**** Test Ends ****",
                 ""}},
      {.name = "both, two iterations, Fibonacci last",
       .iterations = 2,
       .fibN = "46",
       .pi = true,
       .fib = true,
       .steps = {{115.33, 'P'}, {0, 'F'}, {115.33, 'P'}, {0, 'F'}},
       .lines = {"**** Test Starts ****", "Test, Score, Time(s)",
                 "====  =====  =======", "Pi(15000), 1,000.00, 115.33", "Fib(46), 968.70, 115.33",
                 "Pi(15000), 1,000.00, 115.33", "Fib(46), 968.70, 115.33",
                 "2xThreads, 1,000.00, 115.33", "Total test time: 230.66", "**** Test Ends ****",
                 ""}},
      {.name = "unscored n, three iterations",
       .iterations = 3,
       .fibN = "45",
       .pi = false,
       .fib = true,
       .steps = {{1.2345, 'F'}, {2.5, 'F'}, {0.5, 'F'}},
       .lines = {"**** Test Starts ****", "Test, Score, Time(s)",
                 "====  =====  =======", "Fib(45) thread time (s), 1.23 s",
                 "Fib(45) thread time (s), 2.50 s", "Fib(45) thread time (s), 0.50 s",
                 "Total test time: 4.23", "**** Test Ends ****", ""}},
  };
  return scenarios;
}

}  // namespace test_support
