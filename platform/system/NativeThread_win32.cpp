#include <process.h>
#include <windows.h>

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

unsigned __stdcall Trampoline(void* raw) {
  const Start start = *static_cast<Start*>(raw);
  delete static_cast<Start*>(raw);
  start.entry(start.argument);
  return 0;
}

[[noreturn]] void RaiseCreationError(DWORD error) {
  throw Exception(Format("Thread creation error: %s", {SystemErrorText(static_cast<int>(error))}));
}

}  // namespace

TNativeThread CreateNativeThread(void (*entry)(void*), void* argument, std::size_t stackBytes,
                                 bool detached) {
  // _beginthreadex takes the size in 32 bits: a larger one would silently lose its high bits.
  if (stackBytes > UINT_MAX) {
    RaiseCreationError(ERROR_NOT_ENOUGH_MEMORY);
  }
  auto* start = new Start{entry, argument};
  const uintptr_t handle =
      _beginthreadex(nullptr, static_cast<unsigned>(stackBytes), Trampoline, start,
                     stackBytes > 0 ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0, nullptr);
  if (handle == 0) {
    const DWORD error = GetLastError();
    delete start;
    RaiseCreationError(error);
  }
  if (detached) {
    CloseHandle(reinterpret_cast<HANDLE>(handle));
    return 0;
  }
  return static_cast<TNativeThread>(handle);
}

void JoinNativeThread(TNativeThread thread) {
  const auto handle = reinterpret_cast<HANDLE>(thread);
  WaitForSingleObject(handle, INFINITE);
  CloseHandle(handle);
}

}  // namespace plat
