// The one-line progress display on standard error while workers run: the iteration, each
// worker's elapsed seconds and a mark when it is done. Drawn only on a terminal that
// understands control sequences, and cut to the terminal's width.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TLiveWorker {
  std::string_view name;       // "Pi(15000)", "Fib(46)"
  long double started = 0.0L;  // on the test's stopwatch, in seconds
  bool done = false;
  long double doneSeconds = 0.0L;
};

class TLiveDisplay {
 public:
  // Draws only when `enabled`.
  explicit TLiveDisplay(bool enabled) : enabled_(enabled) {}

  // `now`: the test's stopwatch, in seconds. The width is read at each draw: a terminal can be
  // resized while the test runs.
  void Draw(int iteration, int iterations, const std::vector<TLiveWorker>& workers, long double now,
            bool warmup = false, double durationSeconds = 0.0);
  // Removes the line, so that what follows starts on a clean one.
  void Clear();

  // The text of the line (no control characters), cut to fit `columns` when that is known: a
  // line as wide as the terminal wraps, and the redraw would then leave its first part behind.
  // `warmup`: the iterations are warm-up ones, left out of every figure. `durationSeconds`:
  // more than 0 when the test runs for that time, not for a count: the line shows the time
  // elapsed and the time left in place of the count.
  static std::string Text(int iteration, int iterations, const std::vector<TLiveWorker>& workers,
                          long double now, int columns = 0, bool warmup = false,
                          double durationSeconds = 0.0);

  // What is written to draw `text` over a line that held `previousWidth` characters: back to
  // the line's start, the text, and blanks over what is left of the old line. Carriage return
  // and blanks only: every console draws them, while Windows consoles without virtual-terminal
  // support would print an erase-line sequence as text.
  static std::string Overwrite(const std::string& text, std::size_t previousWidth);

 private:
  void Write(const std::string& text);

  bool enabled_;
  std::size_t width_ = 0;  // characters of the line on screen, 0 when none is drawn
};
