#include "cli/LiveDisplay.h"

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

void TLiveDisplay::Draw(int iteration, int iterations, const std::vector<TLiveWorker>& workers,
                        std::chrono::steady_clock::time_point now) {
  if (!enabled_) {
    return;
  }
  // Back to the line's start and clear it: the line is redrawn in place.
  const std::string text = "\r\x1b[2K" + Text(iteration, iterations, workers, now);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  drawn_ = true;
}

void TLiveDisplay::Clear() {
  if (enabled_ && drawn_) {
    std::fputs("\r\x1b[2K", stderr);
    std::fflush(stderr);
    drawn_ = false;
  }
}
