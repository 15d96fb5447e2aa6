// The one-line progress display on standard error while workers run: the iteration, each
// worker's elapsed seconds and a mark when it is done. Drawn only on a terminal.
#pragma once

#include <chrono>
#include <string>
#include <vector>

struct TLiveWorker {
  std::string name;  // "Pi(15000)", "Fib(46)"
  std::chrono::steady_clock::time_point launched;
  bool done = false;
  double doneSeconds = 0.0;
};

class TLiveDisplay {
 public:
  // Draws only when `enabled` (standard error is a terminal and the run is not quiet).
  explicit TLiveDisplay(bool enabled) : enabled_(enabled) {}

  void Draw(int iteration, int iterations, const std::vector<TLiveWorker>& workers,
            std::chrono::steady_clock::time_point now);
  // Removes the line, so that what follows starts on a clean one.
  void Clear();

  // The text of the line (no control characters).
  static std::string Text(int iteration, int iterations, const std::vector<TLiveWorker>& workers,
                          std::chrono::steady_clock::time_point now);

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
