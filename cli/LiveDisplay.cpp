#include "cli/LiveDisplay.h"

#include <algorithm>
#include <cstdio>

#include "platform/SysUtils.h"

std::string TLiveDisplay::Text(int iteration, int iterations,
                               const std::vector<TLiveWorker>& workers,
                               std::chrono::steady_clock::time_point now) {
  std::string text = plat::Format("Iteration %d of %d", {iteration, iterations});
  for (const TLiveWorker& worker : workers) {
    const double seconds = worker.done
                               ? worker.doneSeconds
                               : std::chrono::duration<double>(now - worker.launched).count();
    text += "  " + worker.name + " " +
            plat::FloatToStrF(seconds, plat::TFloatFormat::ffNumber, 15, 1) + " s";
    if (worker.done) {
      text += " done";
    }
  }
  return text;
}

std::string TLiveDisplay::Overwrite(const std::string& text, std::size_t previousWidth) {
  std::string line = "\r" + text;
  if (previousWidth > text.size()) {
    line.append(previousWidth - text.size(), ' ');
  }
  return line;
}

void TLiveDisplay::Write(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void TLiveDisplay::Draw(int iteration, int iterations, const std::vector<TLiveWorker>& workers,
                        std::chrono::steady_clock::time_point now) {
  if (!enabled_) {
    return;
  }
  // The line is redrawn in place.
  const std::string text = Text(iteration, iterations, workers, now);
  Write(Overwrite(text, width_));
  width_ = std::max(text.size(), std::size_t{1});
}

void TLiveDisplay::Clear() {
  if (enabled_ && width_ > 0) {
    Write(Overwrite("", width_) + "\r");
    width_ = 0;
  }
}
