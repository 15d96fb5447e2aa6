#include "sysinfo/uMIRELT_SystemInfo.h"

#include "platform/Registry.h"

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
  registry.CloseKey();
}
