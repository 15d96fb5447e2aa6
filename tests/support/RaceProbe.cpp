// A data race of the program's own kind, for the ThreadSanitizer build: the suppressions
// that keep uninstrumented system libraries quiet must still let a race in our code through.
// A relaxed flag orders the two writes in time without ordering them for the sanitizer, so
// the race is reported on every run.
#include <atomic>
#include <cstdio>
#include <thread>

namespace {

int shared = 0;
std::atomic<bool> written{false};

}  // namespace

int main() {
  std::thread worker([] {
    shared = 1;
    written.store(true, std::memory_order_relaxed);
  });
  while (!written.load(std::memory_order_relaxed)) {
    std::this_thread::yield();
  }
  shared = 2;
  worker.join();
  std::printf("%d\n", shared);
  return 0;
}
