#include <pthread.h>
#include <unistd.h>

#include <climits>

#include "platform/system/NativeThread.h"
#include "platform/system/SysUtils.h"
#include "platform/system/SystemError.h"

namespace plat {

namespace {

struct Start {
  void (*entry)(void*);
  void* argument;
};

void* Trampoline(void* raw) {
  const Start start = *static_cast<Start*>(raw);
  delete static_cast<Start*>(raw);
  start.entry(start.argument);
  return nullptr;
}

[[noreturn]] void RaiseCreationError(int error) {
  throw Exception(Format("Thread creation error: %s", {SystemErrorText(error)}));
}

std::size_t RoundUpToPages(std::size_t bytes) {
  const long page = sysconf(_SC_PAGESIZE);
  const std::size_t pageBytes = page > 0 ? static_cast<std::size_t>(page) : 4096;
  return (bytes + pageBytes - 1) / pageBytes * pageBytes;
}

}  // namespace

TNativeThread CreateNativeThread(void (*entry)(void*), void* argument, std::size_t stackBytes,
                                 bool detached) {
  pthread_attr_t attributes;
  if (const int error = pthread_attr_init(&attributes)) {
    RaiseCreationError(error);
  }
  struct Release {
    pthread_attr_t* attributes;
    ~Release() { pthread_attr_destroy(attributes); }
  } release{&attributes};

  if (stackBytes > 0) {
    const auto minimum = static_cast<std::size_t>(PTHREAD_STACK_MIN);  // not constant in glibc
    const std::size_t size = RoundUpToPages(stackBytes < minimum ? minimum : stackBytes);
    if (const int error = pthread_attr_setstacksize(&attributes, size)) {
      RaiseCreationError(error);
    }
  }
  if (detached) {
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  }
  auto* start = new Start{entry, argument};
  pthread_t thread;
  if (const int error = pthread_create(&thread, &attributes, Trampoline, start)) {
    delete start;
    RaiseCreationError(error);
  }
  return static_cast<TNativeThread>(thread);
}

void JoinNativeThread(TNativeThread thread) {
  pthread_join(static_cast<pthread_t>(thread), nullptr);
}

}  // namespace plat
