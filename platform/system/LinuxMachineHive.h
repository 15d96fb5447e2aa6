// The Windows-shaped registry facts of a Linux machine, built from the texts the kernel and the
// distribution publish. Pure: the caller reads the files, so every machine shape can be tested.
#pragma once

#include <optional>
#include <string>

#include "platform/system/Registry.h"

namespace plat {

// What the machine says about itself. A file that could not be read is empty or absent.
struct TLinuxMachineFacts {
  std::string CpuInfo;        // /proc/cpuinfo
  std::string OsRelease;      // /etc/os-release or /usr/lib/os-release
  std::string KernelRelease;  // uname(2)'s release; empty when unknown
  // cpufreq's nominal clock of the first processor, file text in kHz: intel_pstate's
  // base_frequency, and amd-pstate's amd_pstate_nominal_freq.
  std::optional<std::string> BaseFrequency;
  std::optional<std::string> AmdPstateNominalFrequency;
  // cpufreq's cpuinfo_max_freq, in kHz: on ARM boards and older drivers the only clock given.
  std::optional<std::string> MaxFrequency;
};

// Both keys under HKEY_LOCAL_MACHINE always exist; a value exists only when the facts hold it.
//
// kCentralProcessorKey, from the first processor's block of cpuinfo:
//   ProcessorNameString  REG_SZ     "model name", exactly as written after ": "; without one,
//                                   on arm64, the core named from "CPU implementer" and "CPU
//                                   part" ("ARM Neoverse N1", "Apple M1 Firestorm"), or their
//                                   codes for a core not in the table ("ARM part 0xd99")
//   VendorIdentifier     REG_SZ     "vendor_id"; without one, on arm64, the maker named from
//                                   "CPU implementer" ("ARM", "Qualcomm"), or its code
//   Identifier           REG_SZ     x86: "Intel64 Family 6 Model 85 Stepping 4" for GenuineIntel,
//                                   "AMD64 Family ..." for every other vendor, from the decimal
//                                   "cpu family", "model" and "stepping" (all three needed);
//                                   ARM: "ARM Implementer 0x41 Architecture 8 Part 0xd0c
//                                   Variant 0x3 Revision 1" from the "CPU ..." lines, as the
//                                   kernel writes them (implementer and part needed, the others
//                                   left out when missing); absent otherwise
//   ~Mhz                 REG_DWORD  the nominal clock in MHz: base_frequency, else the
//                                   amd-pstate nominal frequency, else cpuinfo_max_freq (each
//                                   kHz rounded to MHz), else "cpu MHz" rounded to nearest;
//                                   readings that are not a positive number are skipped. 0
//                                   when the machine gives none (common on aarch64), since a
//                                   missing value would fail the whole start-up report
// kCurrentVersionKey, from os-release (quotes and backslash escapes resolved):
//   ProductName          REG_SZ     PRETTY_NAME
//   CurrentVersion       REG_SZ     VERSION_ID
//   CurrentBuildNumber   REG_SZ     the kernel release
// RegisteredOwner and RegisteredOrganization never exist: Linux records neither.
TMemoryRegistry BuildLinuxMachineHive(const TLinuxMachineFacts& facts);

}  // namespace plat
