#include "cli/LiveDisplay.h"

#include <algorithm>
#include <cstdio>

#include "platform/system/SysUtils.h"
#include "platform/system/Terminal.h"
#include "reports/TerminalText.h"

namespace {

// "1:02:03": hours, minutes and seconds, as a run of many hours reads best.
std::string ClockText(long double seconds) {
  const long long whole = seconds > 0.0L ? static_cast<long long>(seconds) : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  return text;
}

}  // namespace

std::string TLiveDisplay::Text(int iteration, int iterations,
                               const std::vector<TLiveWorker>& workers, long double now,
                               int columns, bool warmup, double durationSeconds) {
  std::string text;
  if (durationSeconds > 0.0) {
    const long double left = static_cast<long double>(durationSeconds) - now;
    text = plat::Format("Iteration %d", {iteration});
    text += ", ";
    text += ClockText(now);
    text += " elapsed, ";
    text += ClockText(left > 0.0L ? left : 0.0L);
    text += " left";
  } else {
    text = plat::Format(warmup ? "Warm-up iteration %d of %d" : "Iteration %d of %d",
                        {iteration, iterations});
  }
  for (const TLiveWorker& worker : workers) {
    const long double seconds = worker.done ? worker.doneSeconds : now - worker.started;
    text += "  " + std::string(worker.name) + " " +
            plat::FloatToStrF(seconds, plat::TFloatFormat::ffNumber, 15, 1) + " s";
    if (worker.done) {
      text += " done";
    }
  }
  // The last column is left free: writing into it moves some terminals to the next line. Cut
  // by the columns the characters take, never inside one.
  if (columns > 0 && DisplayWidth(text) > static_cast<std::size_t>(columns - 1)) {
    text = ShownPrefix(text, static_cast<std::size_t>(columns - 1));
  }
  return text;
}

std::string TLiveDisplay::Overwrite(const std::string& text, std::size_t previousWidth) {
  std::string line = "\r" + text;
  const std::size_t width = DisplayWidth(text);
  if (previousWidth > width) {
    line.append(previousWidth - width, ' ');
  }
  return line;
}

void TLiveDisplay::Write(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void TLiveDisplay::Draw(int iteration, int iterations, const std::vector<TLiveWorker>& workers,
                        long double now, bool warmup, double durationSeconds) {
  if (!enabled_) {
    return;
  }
  // The line is redrawn in place, cut to the terminal's width as it is now; the blanks over the
  // old line are cut the same way, since a terminal made narrower would wrap them too.
  const int columns = plat::StandardErrorColumns();
  const std::string text =
      Text(iteration, iterations, workers, now, columns, warmup, durationSeconds);
  std::size_t previous = width_;
  if (columns > 0) {
    previous = std::min(previous, static_cast<std::size_t>(columns - 1));
  }
  Write(Overwrite(text, previous));
  width_ = std::max(DisplayWidth(text), std::size_t{1});
}

void TLiveDisplay::Clear() {
  if (enabled_ && width_ > 0) {
    Write(Overwrite("", width_) + "\r");
    width_ = 0;
  }
}
