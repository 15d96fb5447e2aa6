#include "cli/LiveDisplay.h"

#include <cstdio>

#include "platform/SysUtils.h"
#include "platform/Terminal.h"

std::string TLiveDisplay::Text(int iteration, int iterations,
                               const std::vector<TLiveWorker>& workers, long double now,
                               int columns, bool warmup) {
  std::string text = plat::Format(warmup ? "Warm-up iteration %d of %d" : "Iteration %d of %d",
                                  {iteration, iterations});
  for (const TLiveWorker& worker : workers) {
    const long double seconds = worker.done ? worker.doneSeconds : now - worker.started;
    text += "  " + std::string(worker.name) + " " +
            plat::FloatToStrF(seconds, plat::TFloatFormat::ffNumber, 15, 1) + " s";
    if (worker.done) {
      text += " done";
    }
  }
  // The last column is left free: writing into it moves some terminals to the next line.
  if (columns > 0 && text.size() > static_cast<std::size_t>(columns - 1)) {
    text.resize(static_cast<std::size_t>(columns - 1));
  }
  return text;
}

void TLiveDisplay::Draw(int iteration, int iterations, const std::vector<TLiveWorker>& workers,
                        long double now, bool warmup) {
  if (!enabled_) {
    return;
  }
  // Back to the line's start and clear it: the line is redrawn in place.
  const std::string text =
      "\r\x1b[2K" + Text(iteration, iterations, workers, now, plat::StandardErrorColumns(), warmup);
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
