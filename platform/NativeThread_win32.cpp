/*
 * Starts Win32 threads through the C runtime and turns a failed start into an Exception carrying
 * the system's text. The entry and its argument travel in a heap-allocated Start, which the new
 * thread frees, or the creator if no thread began. A joinable thread's handle must go to
 * JoinNativeThread exactly once, which waits and then closes it.
 */
#include <process.h>
#include <windows.h>

#include <climits>
#include <string>

#include "platform/NativeThread.h"
#include "platform/SysUtils.h"

namespace plat {

namespace {

struct Start {
  void (*entry)(void*);
  void* argument;
};

unsigned __stdcall Trampoline(void* raw) {
  // Copied out first, so the heap block is already freed while the entry runs.
  const Start start = *static_cast<Start*>(raw);
  delete static_cast<Start*>(raw);
  start.entry(start.argument);
  return 0;
}

std::string SystemErrorText(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string utf8;
  if (length > 0) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                          nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(bytes));
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8.data(), bytes, nullptr,
                        nullptr);
  }
  LocalFree(text);
  // System messages end in a line break, which would split the report.
  while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r' || utf8.back() == ' ')) {
    utf8.pop_back();
  }
  return utf8;
}

}  // namespace

TNativeThread CreateNativeThread(void (*entry)(void*), void* argument, std::size_t stackBytes,
                                 bool detached) {
  // _beginthreadex takes the size in 32 bits: a larger one would silently lose its high bits.
  if (stackBytes > UINT_MAX) {
    throw Exception(
        Format("Thread creation error: %s", {SystemErrorText(ERROR_NOT_ENOUGH_MEMORY)}));
  }
  auto* start = new Start{entry, argument};
  // Without the flag, the size would set the stack committed at the start, not the reserved one.
  const uintptr_t handle =
      _beginthreadex(nullptr, static_cast<unsigned>(stackBytes), Trampoline, start,
                     stackBytes > 0 ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0, nullptr);
  if (handle == 0) {
    // Read before the delete, whose heap calls may change the last error.
    const DWORD error = GetLastError();
    delete start;
    throw Exception(Format("Thread creation error: %s", {SystemErrorText(error)}));
  }
  if (detached) {
    // Closing the handle does not stop the thread; the 0 returned is no handle to join.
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
