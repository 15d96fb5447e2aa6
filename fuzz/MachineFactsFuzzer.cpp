// The Linux machine-facts parser on any texts. Fields, split at 0x01: /proc/cpuinfo,
// os-release, the kernel release, then cpufreq's base_frequency, amd-pstate nominal and
// cpuinfo_max_freq (absent when the input has fewer fields). The records then read the hive
// as the start-up report does: that must never fail, whatever the machine wrote.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "platform/system/LinuxMachineHive.h"
#include "platform/system/Registry.h"

namespace {

std::optional<std::string> Optional(const std::vector<std::string>& fields, std::size_t i) {
  return i < fields.size() ? std::optional<std::string>(fields[i]) : std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> fields = fuzz::Fields(data, size, '\x01');
  plat::TLinuxMachineFacts facts;
  facts.CpuInfo = fields[0];
  facts.OsRelease = Optional(fields, 1).value_or("");
  facts.KernelRelease = Optional(fields, 2).value_or("");
  facts.BaseFrequency = Optional(fields, 3);
  facts.AmdPstateNominalFrequency = Optional(fields, 4);
  facts.MaxFrequency = Optional(fields, 5);

  plat::TMemoryRegistry hive = plat::BuildLinuxMachineHive(facts);
  plat::TRegistry reg(hive);
  reg.RootKey = plat::HKEY_LOCAL_MACHINE;
  if (!reg.OpenKeyReadOnly(plat::kCentralProcessorKey)) {
    fuzz::Fail("no processor key");
  }
  for (const char* name : {"ProcessorNameString", "VendorIdentifier", "Identifier"}) {
    reg.ReadString(name);
  }
  if (reg.ReadInteger("~Mhz") < 0) {
    fuzz::Fail("a negative clock");
  }
  reg.CloseKey();
  if (!reg.OpenKeyReadOnly(plat::kCurrentVersionKey)) {
    fuzz::Fail("no operating-system key");
  }
  for (const char* name : {"ProductName", "CurrentVersion", "CurrentBuildNumber", "RegisteredOwner",
                           "RegisteredOrganization"}) {
    reg.ReadString(name);
  }
  return 0;
}
