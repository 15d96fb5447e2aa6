#include <windows.h>

#include <vector>

#include "platform/system/ProcessorTopology.h"
#include "platform/system/SystemError.h"
#include "platform/system/ThreadPlacement.h"

namespace plat {

namespace {

std::vector<int> GroupSizes() {
  std::vector<int> sizes;
  const WORD groups = GetActiveProcessorGroupCount();
  for (WORD g = 0; g < groups; ++g) {
    sizes.push_back(static_cast<int>(GetActiveProcessorCount(g)));
  }
  return sizes;
}

// The SDK's THREAD_POWER_THROTTLING_STATE and its constants, which older SDKs (and MinGW's
// headers) lack: ThreadPowerThrottling is the fourth THREAD_INFORMATION_CLASS.
struct TPowerThrottlingState {
  ULONG Version;
  ULONG ControlMask;
  ULONG StateMask;
};
constexpr ULONG kPowerThrottlingVersion = 1;
constexpr ULONG kPowerThrottlingExecutionSpeed = 0x1;
constexpr int kThreadPowerThrottling = 3;

using SetThreadInformationFunction = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);

}  // namespace

// Hard affinity to one processor of one group. CPU sets (SetThreadSelectedCpuSets) are a
// preference the scheduler may set aside under load, and a worker's report must say where it
// ran for certain; a group affinity binds, on every Windows since 7, in every group.
bool PinCurrentThread(int index, std::string& error) {
  const auto place = GroupAndNumber(GroupSizes(), index);
  if (!place || place->second >= static_cast<int>(sizeof(KAFFINITY) * 8)) {
    error = "no processor " + std::to_string(index);
    return false;
  }
  GROUP_AFFINITY affinity{};
  affinity.Group = static_cast<WORD>(place->first);
  affinity.Mask = KAFFINITY{1} << place->second;
  if (!SetThreadGroupAffinity(GetCurrentThread(), &affinity, nullptr)) {
    error = SystemErrorText(static_cast<int>(GetLastError()));
    return false;
  }
  return true;
}

// Power throttling off for this thread: the state bit cleared under the execution-speed
// control bit. SetThreadInformation is looked up at run time: Windows 7 lacks it, and the
// program must still start there.
TSpeedRequest RequestFullSpeed(std::string& error) {
  error.clear();
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto set = kernel == nullptr
                       ? nullptr
                       : reinterpret_cast<SetThreadInformationFunction>(reinterpret_cast<void*>(
                             GetProcAddress(kernel, "SetThreadInformation")));
  if (set == nullptr) {
    return TSpeedRequest::unsupported;
  }
  TPowerThrottlingState state{kPowerThrottlingVersion, kPowerThrottlingExecutionSpeed, 0};
  if (set(GetCurrentThread(), kThreadPowerThrottling, &state, sizeof state)) {
    return TSpeedRequest::granted;
  }
  const DWORD code = GetLastError();
  // Windows 8 to 10 (1703) have the call but not this class of information.
  if (code == ERROR_INVALID_PARAMETER) {
    return TSpeedRequest::unsupported;
  }
  error = SystemErrorText(static_cast<int>(code));
  return TSpeedRequest::refused;
}

}  // namespace plat
