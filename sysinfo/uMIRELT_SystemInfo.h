// The processor and operating-system facts of the start-up report, read from the registry.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system/Classes.h"

namespace plat {
class TRegistry;
}

// The first processor, from HKLM\HARDWARE\DESCRIPTION\System\CentralProcessor\0.
class TCPU_Info : public plat::TObject {
 public:
  // Reads every field; raises ERegistryException when a value cannot be read.
  TCPU_Info();

  std::string CPUName;
  std::string VendorID;
  std::string CoreID;
  std::int32_t WindowsMHz = 0;

 private:
  void ReadInfo();
};

// The operating system, from HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion.
class TOS_Info : public plat::TObject {
 public:
  // Reads every field; raises ERegistryException when a value has a non-text type.
  TOS_Info();

  std::string OSName;
  std::string Version;
  std::string Build;
  std::string RegisteredOwner;
  std::string RegisteredOrganization;

 private:
  void ReadInfo();
  void ReadCurrentVersion(plat::TRegistry& registry);
};
