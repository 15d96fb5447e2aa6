#include "sysinfo/uMIRELT_SystemInfo.h"

#include <optional>

#include "platform/system/Registry.h"

using plat::HKEY_LOCAL_MACHINE;
using plat::TRegistry;

TCPU_Info::TCPU_Info() {
  ReadInfo();
}

// The accessor is a local: it is released, closing its key, however the reads end. Whether
// the key opened is not checked: a missing key reads as empty texts, and the clock then fails
// to read with the error the report passes on.
void TCPU_Info::ReadInfo() {
  TRegistry registry;
  registry.RootKey = HKEY_LOCAL_MACHINE;
  registry.OpenKeyReadOnly(plat::kCentralProcessorKey);
  CPUName = registry.ReadString("ProcessorNameString");
  VendorID = registry.ReadString("VendorIdentifier");
  CoreID = registry.ReadString("Identifier");
  WindowsMHz = registry.ReadInteger("~Mhz");
  registry.CloseKey();
}

TOS_Info::TOS_Info() {
  ReadInfo();
}

void TOS_Info::ReadInfo() {
  TRegistry registry;
  registry.RootKey = HKEY_LOCAL_MACHINE;
  registry.OpenKeyReadOnly(plat::kCurrentVersionKey);
  OSName = registry.ReadString("ProductName");
  Version = registry.ReadString("CurrentVersion");
  Build = registry.ReadString("CurrentBuildNumber");
  RegisteredOwner = registry.ReadString("RegisteredOwner");
  RegisteredOrganization = registry.ReadString("RegisteredOrganization");
  ReadCurrentVersion(registry);
  registry.CloseKey();
}

namespace {

// A REG_DWORD that older systems do not have: none when it is absent or of another type.
std::optional<std::int32_t> OptionalInteger(TRegistry& registry, const std::string& name) {
  try {
    return registry.ReadInteger(name);
  } catch (const plat::ERegistryException&) {
    return std::nullopt;
  }
}

// The build as a number for the one comparison below; 0 when it is not plain digits.
unsigned long BuildNumber(const std::string& build) {
  if (build.empty() || build.size() > 9 ||
      build.find_first_not_of("0123456789") != std::string::npos) {
    return 0;
  }
  return std::stoul(build);
}

}  // namespace

// Since Windows 8.1 "CurrentVersion" stays "6.3" for the sake of old programs, and Windows 11
// still calls itself "Windows 10" in "ProductName": the report would show every current system
// as Windows 8.1 and every Windows 11 as Windows 10. Where the registry also holds the true
// version, it is shown; where it does not (Windows 8.1 and older, or a key that could not be
// read), the texts stay exactly as read.
void TOS_Info::ReadCurrentVersion(TRegistry& registry) {
  const std::optional<std::int32_t> major = OptionalInteger(registry, "CurrentMajorVersionNumber");
  const std::optional<std::int32_t> minor = OptionalInteger(registry, "CurrentMinorVersionNumber");
  if (!major || !minor) {
    return;
  }
  Version = std::to_string(*major) + "." + std::to_string(*minor);
  // Windows 11 is version 10.0 too; only its build, 22000 and up, tells it apart.
  constexpr unsigned long kFirstWindows11Build = 22000;
  const std::string ten = "Windows 10";
  const std::size_t at = OSName.find(ten);
  if (*major == 10 && *minor == 0 && BuildNumber(Build) >= kFirstWindows11Build &&
      at != std::string::npos &&
      (at + ten.size() == OSName.size() || OSName[at + ten.size()] == ' ')) {
    OSName.replace(at, ten.size(), "Windows 11");
  }
}
