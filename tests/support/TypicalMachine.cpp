#include "tests/support/TypicalMachine.h"

#include "app/ThSort.h"
#include "platform/system/MainThread.h"
#include "platform/system/SysUtils.h"
#include "platform/window/Forms.h"
#include "tests/support/FakeTimeServices.h"

namespace gui_test {

const char* const kCpuKey = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
const char* const kOsKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

plat::TMemoryRegistry TypicalMachineRegistry() {
  using plat::TRegValue;
  plat::TMemoryRegistry registry;
  const auto hklm = plat::HKEY_LOCAL_MACHINE;
  registry.SetValue(hklm, kCpuKey, "ProcessorNameString",
                    TRegValue::String("  Test CPU 9000 @ 2.40GHz"));
  registry.SetValue(hklm, kCpuKey, "VendorIdentifier", TRegValue::String("GenuineIntel"));
  registry.SetValue(hklm, kCpuKey, "Identifier",
                    TRegValue::String("Intel64 Family 6 Model 85 Stepping 4"));
  registry.SetValue(hklm, kCpuKey, "~MHz", TRegValue::Dword(2400));
  registry.SetValue(hklm, kOsKey, "ProductName",
                    TRegValue::String("Debian GNU/Linux 12 (bookworm)"));
  registry.SetValue(hklm, kOsKey, "CurrentVersion", TRegValue::String("12"));
  registry.SetValue(hklm, kOsKey, "CurrentBuildNumber", TRegValue::String("6.1.0-18-amd64"));
  registry.SetValue(hklm, kOsKey, "RegisteredOwner", TRegValue::String("Ada"));
  return registry;
}

void CreateWindowOnTypicalMachine() {
  fake_time::Reset();
  plat::FormatSettings = {".", ","};
  plat::ReopenMainThreadQueue();
  plat::TMemoryRegistry registry = TypicalMachineRegistry();
  plat::TScopedRegistry useHive(registry);
  plat::Application->CreateForm(frmThreads);
}

}  // namespace gui_test
