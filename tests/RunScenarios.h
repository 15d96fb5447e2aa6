// Test runs scripted step by step, with the lines they must write. The window's tests and the
// console runner's tests play the same scripts and expect the same lines.
#pragma once

#include <cstdint>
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
};

inline const std::vector<TRunScenario>& RunScenarios() {
  static const std::vector<TRunScenario> scenarios = {
      {"pi alone",
       1,
       "46",
       true,
       false,
       {{58.76, 'P'}},
       {"**** Test Starts ****", "Test, Score, Time(s)",
        "====  =====  =======", "Pi(15000), 1,012.25, 58.76", "**** Test Ends ****", ""}},
      {"both, one iteration",
       1,
       "46",
       true,
       true,
       {{100, 'F'}, {0, 'P'}},
       {"**** Test Starts ****", "Test, Score, Time(s)",
        "====  =====  =======", "Fib(46), 1,117.20, 100.00", "Pi(15000), 1,153.30, 100.00",
        "2xThreads, 1,153.30, 100.00", "**** Test Ends ****", ""}},
      {"both, two iterations, Pi last",
       2,
       "46",
       true,
       true,
       {{115.33, 'F'}, {0, 'P'}, {115.33, 'F'}, {0, 'P'}},
       {"**** Test Starts ****", "Test, Score, Time(s)",
        "====  =====  =======", "Fib(46), 968.70, 115.33", "Pi(15000), 1,000.00, 115.33",
        "Fib(46), 968.70, 115.33", "Pi(15000), 1,000.00, 115.33", "2xThreads, 1,000.00, 115.33",
        "Total test time: 230.66 s", "**** Test Ends ****", ""}},
      {"both, two iterations, Fibonacci last",
       2,
       "46",
       true,
       true,
       {{115.33, 'P'}, {0, 'F'}, {115.33, 'P'}, {0, 'F'}},
       {"**** Test Starts ****", "Test, Score, Time(s)",
        "====  =====  =======", "Pi(15000), 1,000.00, 115.33", "Fib(46), 968.70, 115.33",
        "Pi(15000), 1,000.00, 115.33", "Fib(46), 968.70, 115.33", "2xThreads, 1,000.00, 115.33",
        "Total test time: 230.66", "**** Test Ends ****", ""}},
      {"unscored n, three iterations",
       3,
       "45",
       false,
       true,
       {{1.2345, 'F'}, {2.5, 'F'}, {0.5, 'F'}},
       {"**** Test Starts ****", "Test, Score, Time(s)", "====  =====  =======",
        "Fib(45) thread time (s), 1.23 s", "Fib(45) thread time (s), 2.50 s",
        "Fib(45) thread time (s), 0.50 s", "Total test time: 4.23", "**** Test Ends ****", ""}},
  };
  return scenarios;
}

}  // namespace test_support
