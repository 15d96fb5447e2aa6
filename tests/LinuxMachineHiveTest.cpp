// The Linux machine hive from sample cpuinfo and os-release texts, read back through the
// registry accessor as the records read it.
// The builder is part of the Linux build only.
#if !defined(_WIN32)

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include "platform/system/LinuxMachineHive.h"
#include "sysinfo/uMIRELT_SystemInfo.h"

namespace {

using plat::HKEY_LOCAL_MACHINE;
using plat::TLinuxMachineFacts;
using plat::TMemoryRegistry;
using plat::TRegistry;

struct TProcessorKey {
  std::optional<std::string> name, vendor, identifier;
  std::optional<std::int32_t> mhz;

  bool operator==(const TProcessorKey&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TProcessorKey& key) {
  auto text = [](const std::optional<std::string>& value) {
    return value ? "\"" + *value + "\"" : std::string("(absent)");
  };
  return out << "{name " << text(key.name) << ", vendor " << text(key.vendor) << ", identifier "
             << text(key.identifier) << ", mhz "
             << (key.mhz ? std::to_string(*key.mhz) : "(absent)") << "}";
}

// A value's presence matters here, which ReadString does not show: ask the hive itself.
std::optional<plat::TRegValue> Value(TMemoryRegistry& hive, const char* key, const char* name) {
  plat::TMemoryRegistry::KeyHandle handle = 0;
  if (hive.OpenKey(HKEY_LOCAL_MACHINE, key, plat::TRegAccess::QueryValue, handle) !=
      plat::TRegOpenResult::Opened) {
    ADD_FAILURE() << key << " does not exist";
    return std::nullopt;
  }
  std::optional<plat::TRegValue> value = hive.QueryValue(handle, name);
  hive.CloseKey(handle);
  return value;
}

std::optional<std::string> Text(TMemoryRegistry& hive, const char* key, const char* name) {
  if (!Value(hive, key, name)) {
    return std::nullopt;
  }
  TRegistry reg(hive);
  reg.RootKey = HKEY_LOCAL_MACHINE;
  reg.OpenKeyReadOnly(key);
  return reg.ReadString(name);
}

TProcessorKey ProcessorKey(const TLinuxMachineFacts& facts) {
  TMemoryRegistry hive = plat::BuildLinuxMachineHive(facts);
  TProcessorKey key;
  key.name = Text(hive, plat::kCentralProcessorKey, "ProcessorNameString");
  key.vendor = Text(hive, plat::kCentralProcessorKey, "VendorIdentifier");
  key.identifier = Text(hive, plat::kCentralProcessorKey, "Identifier");
  if (Value(hive, plat::kCentralProcessorKey, "~Mhz")) {
    TRegistry reg(hive);
    reg.RootKey = HKEY_LOCAL_MACHINE;
    reg.OpenKeyReadOnly(plat::kCentralProcessorKey);
    key.mhz = reg.ReadInteger("~MHz");
  }
  return key;
}

const char* const kIntelCpuInfo =
    "processor\t: 0\n"
    "vendor_id\t: GenuineIntel\n"
    "cpu family\t: 6\n"
    "model\t\t: 85\n"
    "model name\t: Intel(R) Xeon(R) Gold 6130 CPU @ 2.10GHz\n"
    "stepping\t: 4\n"
    "cpu MHz\t\t: 3400.123\n"
    "flags\t\t: fpu vme de pse tsc\n"
    "\n"
    "processor\t: 1\n"
    "vendor_id\t: GenuineIntel\n"
    "model name\t: Second processor\n"
    "cpu MHz\t\t: 1000.000\n"
    "\n";

const char* const kAmdCpuInfo =
    "processor\t: 0\n"
    "vendor_id\t: AuthenticAMD\n"
    "cpu family\t: 25\n"
    "model\t\t: 33\n"
    "model name\t: AMD Ryzen 9 5950X 16-Core Processor\n"
    "stepping\t: 2\n"
    "cpu MHz\t\t: 4890.000\n"
    "bogomips\t: 6800.12\n";

// /proc/cpuinfo of an arm64 cloud machine (Neoverse-N1) and of a Cortex-A72 board: no "model
// name", no "vendor_id" and no "cpu MHz", as the arm64 kernel writes it.
const char* const kNeoverseN1CpuInfo =
    "processor\t: 0\n"
    "BogoMIPS\t: 243.75\n"
    "Features\t: fp asimd evtstrm aes pmull sha1 sha2 crc32 atomics fphp asimdhp cpuid "
    "asimdrdm lrcpc dcpop asimddp ssbs\n"
    "CPU implementer\t: 0x41\n"
    "CPU architecture: 8\n"
    "CPU variant\t: 0x3\n"
    "CPU part\t: 0xd0c\n"
    "CPU revision\t: 1\n"
    "\n"
    "processor\t: 1\n"
    "BogoMIPS\t: 243.75\n"
    "Features\t: fp asimd evtstrm aes pmull sha1 sha2 crc32 atomics fphp asimdhp cpuid "
    "asimdrdm lrcpc dcpop asimddp ssbs\n"
    "CPU implementer\t: 0x41\n"
    "CPU architecture: 8\n"
    "CPU variant\t: 0x3\n"
    "CPU part\t: 0xd0c\n"
    "CPU revision\t: 1\n"
    "\n";

const char* const kCortexA72CpuInfo =
    "processor\t: 0\n"
    "BogoMIPS\t: 108.00\n"
    "Features\t: fp asimd evtstrm crc32 cpuid\n"
    "CPU implementer\t: 0x41\n"
    "CPU architecture: 8\n"
    "CPU variant\t: 0x0\n"
    "CPU part\t: 0xd08\n"
    "CPU revision\t: 3\n"
    "\n"
    "processor\t: 1\n"
    "BogoMIPS\t: 108.00\n"
    "Features\t: fp asimd evtstrm crc32 cpuid\n"
    "CPU implementer\t: 0x41\n"
    "CPU architecture: 8\n"
    "CPU variant\t: 0x0\n"
    "CPU part\t: 0xd08\n"
    "CPU revision\t: 3\n"
    "\n"
    "Hardware\t: BCM2835\n"
    "Revision\t: c03111\n"
    "Model\t\t: Raspberry Pi 4 Model B Rev 1.1\n";

TEST(LinuxMachineHiveTest, ProcessorKeyFromTheFirstProcessorOfCpuInfo) {
  struct Case {
    const char* what;
    TLinuxMachineFacts facts;
    TProcessorKey expected;
  };
  const std::string vmCpuInfo =
      "processor\t: 0\n"
      "vendor_id\t: GenuineIntel\n"
      "cpu family\t: 6\n"
      "model\t\t: 79\n"
      "model name\t:     Intel(R) Xeon(R) CPU E5-2686 v4 @ 2.30GHz\n"
      "stepping\t: 1\n"
      "cpu MHz\t\t: 2300.500\n"
      "cache size\t: 46080 KB\n";
  const Case cases[] = {
      {"Intel, intel_pstate base frequency",
       {kIntelCpuInfo, "", "", "2100000\n", std::nullopt, std::nullopt},
       {"Intel(R) Xeon(R) Gold 6130 CPU @ 2.10GHz", "GenuineIntel",
        "Intel64 Family 6 Model 85 Stepping 4", 2100}},
      {"AMD, amd-pstate nominal frequency",
       {kAmdCpuInfo, "", "", std::nullopt, "3400000\n", std::nullopt},
       {"AMD Ryzen 9 5950X 16-Core Processor", "AuthenticAMD",
        "AMD64 Family 25 Model 33 Stepping 2", 3400}},
      {"base frequency first, kHz rounded",
       {kAmdCpuInfo, "", "", "2099500", "3400000", std::nullopt},
       {"AMD Ryzen 9 5950X 16-Core Processor", "AuthenticAMD",
        "AMD64 Family 25 Model 33 Stepping 2", 2100}},
      {"virtual machine: no cpufreq, cpu MHz rounded half up, leading blanks kept",
       {vmCpuInfo, "", "", std::nullopt, std::nullopt, std::nullopt},
       {"    Intel(R) Xeon(R) CPU E5-2686 v4 @ 2.30GHz", "GenuineIntel",
        "Intel64 Family 6 Model 79 Stepping 1", 2301}},
      {"unreadable cpufreq readings fall through to cpu MHz",
       {kIntelCpuInfo, "", "", "", "n/a", "0"},
       {"Intel(R) Xeon(R) Gold 6130 CPU @ 2.10GHz", "GenuineIntel",
        "Intel64 Family 6 Model 85 Stepping 4", 3400}},
      {"no name and no clock in the first block; the second one does not count",
       {"vendor_id\t: HygonGenuine\ncpu family\t: 24\nmodel\t\t: 0\nstepping\t: 1\n\n"
        "model name\t: Second processor\ncpu MHz\t\t: 1000.000\n",
        "", "", std::nullopt, std::nullopt, std::nullopt},
       {std::nullopt, "HygonGenuine", "AMD64 Family 24 Model 0 Stepping 1", 0}},
      {"aarch64 Neoverse-N1 cloud machine: no clock anywhere gives 0, not an absent value",
       {kNeoverseN1CpuInfo, "", "", std::nullopt, std::nullopt, std::nullopt},
       {"ARM Neoverse N1", "ARM",
        "ARM Implementer 0x41 Architecture 8 Part 0xd0c Variant 0x3 Revision 1", 0}},
      {"aarch64 Cortex-A72 board: the clock from cpuinfo_max_freq",
       {kCortexA72CpuInfo, "", "", std::nullopt, std::nullopt, "1500000\n"},
       {"ARM Cortex-A72", "ARM",
        "ARM Implementer 0x41 Architecture 8 Part 0xd08 Variant 0x0 Revision 3", 1500}},
      {"cpuinfo_max_freq after the nominal figures, before cpu MHz",
       {kIntelCpuInfo, "", "", std::nullopt, "3400000", "4900000"},
       {"Intel(R) Xeon(R) Gold 6130 CPU @ 2.10GHz", "GenuineIntel",
        "Intel64 Family 6 Model 85 Stepping 4", 3400}},
      {"a cpufreq figure too large for the report's Integer falls through to cpu MHz",
       {kIntelCpuInfo, "", "", std::nullopt, std::nullopt, "3400000200004"},
       {"Intel(R) Xeon(R) Gold 6130 CPU @ 2.10GHz", "GenuineIntel",
        "Intel64 Family 6 Model 85 Stepping 4", 3400}},
      {"cpuinfo_max_freq before cpu MHz",
       {kIntelCpuInfo, "", "", std::nullopt, std::nullopt, "3700000"},
       {"Intel(R) Xeon(R) Gold 6130 CPU @ 2.10GHz", "GenuineIntel",
        "Intel64 Family 6 Model 85 Stepping 4", 3700}},
      {"stepping not a number",
       {"vendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 85\n"
        "stepping\t: unknown\n",
        "", "", std::nullopt, std::nullopt, std::nullopt},
       {std::nullopt, "GenuineIntel", std::nullopt, 0}},
      {"no cpuinfo",
       {"", "", "", std::nullopt, std::nullopt, std::nullopt},
       {std::nullopt, std::nullopt, std::nullopt, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ProcessorKey(c.facts), c.expected);
  }
}

// The arm64 kernel names no core and no maker: both come from the main ID register's codes,
// named where the core is a common one and kept as the kernel wrote them otherwise.
TEST(LinuxMachineHiveTest, ArmCoresAndMakersAreNamedFromTheirCodes) {
  struct Case {
    const char* implementer;
    const char* part;
    std::optional<std::string> name, vendor;
  };
  const Case cases[] = {
      {"0x41", "0xd03", "ARM Cortex-A53", "ARM"},
      {"0x41", "0xd0b", "ARM Cortex-A76", "ARM"},
      {"0x41", "0xd44", "ARM Cortex-X1", "ARM"},
      {"0x41", "0xd40", "ARM Neoverse V1", "ARM"},
      {"0x41", "0xd4f", "ARM Neoverse V2", "ARM"},
      {"0x61", "0x023", "Apple M1 Firestorm", "Apple"},
      {"0x61", "0x032", "Apple M2 Blizzard", "Apple"},
      {"0x51", "0x804", "Qualcomm Kryo 4XX Gold", "Qualcomm"},
      {"0x51", "0x001", "Qualcomm Oryon", "Qualcomm"},
      {"0X41", "0XD0C", "ARM Neoverse N1", "ARM"},  // codes in capitals read the same
      // A part of a known maker that the table lacks, and a maker it lacks: the codes as written.
      {"0x41", "0xd99", "ARM part 0xd99", "ARM"},
      {"0x99", "0x123", "implementer 0x99 part 0x123", "0x99"},
      {"0x41", "d0c", "ARM part d0c", "ARM"},  // not a code: shown, never matched
      {"0x41", "0x", "ARM part 0x", "ARM"},
      {"0x41", "0x1d0c", "ARM part 0x1d0c", "ARM"},
      {"0x41", nullptr, std::nullopt, "ARM"},  // no part: no name, the maker still known
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.implementer) + " " + (c.part ? c.part : "(no part)"));
    TLinuxMachineFacts facts;
    facts.CpuInfo = std::string("processor\t: 0\nCPU implementer\t: ") + c.implementer + "\n" +
                    (c.part ? std::string("CPU part\t: ") + c.part + "\n" : std::string()) +
                    "CPU revision\t: 1\n";
    const TProcessorKey key = ProcessorKey(facts);
    EXPECT_EQ(key.name, c.name);
    EXPECT_EQ(key.vendor, c.vendor);
  }
}

// A kernel that writes its own name or maker (32-bit ARM kernels write "model name") is believed.
TEST(LinuxMachineHiveTest, ANameOrMakerTheKernelWritesWinsOverTheCodes) {
  TLinuxMachineFacts facts;
  facts.CpuInfo =
      "processor\t: 0\n"
      "model name\t: ARMv7 Processor rev 3 (v7l)\n"
      "vendor_id\t: Broadcom\n"
      "CPU implementer\t: 0x41\n"
      "CPU architecture: 7\n"
      "CPU variant\t: 0x0\n"
      "CPU part\t: 0xd08\n"
      "CPU revision\t: 3\n";
  const TProcessorKey key = ProcessorKey(facts);
  EXPECT_EQ(key.name, "ARMv7 Processor rev 3 (v7l)");
  EXPECT_EQ(key.vendor, "Broadcom");
  EXPECT_EQ(key.identifier,
            "ARM Implementer 0x41 Architecture 7 Part 0xd08 Variant 0x0 Revision 3");
}

TEST(LinuxMachineHiveTest, CpuMhzIsRoundedToNearestAndMustFitAPositiveInteger) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"2394.567", 2395},
      {"2394.499", 2394},
      {"2394.5", 2395},
      {"2394", 2394},
      {"0.000", 0},
      {"2,394", 0},
      {"2147483647", 2147483647},
      {"2147483648", 0},
      {"99999999999999999999999", 0},
  };
  for (const auto& [text, mhz] : cases) {
    SCOPED_TRACE(text);
    TLinuxMachineFacts facts;
    facts.CpuInfo = std::string("processor\t: 0\ncpu MHz\t\t: ") + text + "\n";
    EXPECT_EQ(ProcessorKey(facts).mhz, mhz);
  }
}

TEST(LinuxMachineHiveTest, OperatingSystemKeyFromOsReleaseAndTheKernel) {
  TLinuxMachineFacts facts;
  facts.OsRelease =
      "# comment\n"
      "NAME=\"Debian GNU/Linux\"\n"
      "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
      "VERSION_ID=\"12\"\n";
  facts.KernelRelease = "6.1.0-28-amd64";
  TMemoryRegistry hive = plat::BuildLinuxMachineHive(facts);
  const char* key = plat::kCurrentVersionKey;
  EXPECT_EQ(Text(hive, key, "ProductName"), "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(Text(hive, key, "CurrentVersion"), "12");
  EXPECT_EQ(Text(hive, key, "CurrentBuildNumber"), "6.1.0-28-amd64");
  EXPECT_EQ(Text(hive, key, "RegisteredOwner"), std::nullopt);
  EXPECT_EQ(Text(hive, key, "RegisteredOrganization"), std::nullopt);
}

TEST(LinuxMachineHiveTest, OsReleaseValuesAreUnquotedLikeShellWords) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"PRETTY_NAME=Plain", "Plain"},
      {"PRETTY_NAME='Single \"quoted\" $HOME \\n'", "Single \"quoted\" $HOME \\n"},
      {R"(PRETTY_NAME="Fancy \"OS\" \$5 \`x\` \\ \n")", R"(Fancy "OS" $5 `x` \ \n)"},
      {R"(PRETTY_NAME=Escaped\ blank)", "Escaped blank"},
      {"PRETTY_NAME=\"Trailing\"  \r", "Trailing"},
      {"PRETTY_NAME=", ""},
      {"PRETTY_NAME=\"First\"\nPRETTY_NAME=\"Second\"", "Second"},
      {"  # PRETTY_NAME=\"Commented\"", std::nullopt},
      {"NAME=\"Only a name\"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    TLinuxMachineFacts facts;
    facts.OsRelease = std::string("ID=x\n") + text + "\n";
    TMemoryRegistry hive = plat::BuildLinuxMachineHive(facts);
    EXPECT_EQ(Text(hive, plat::kCurrentVersionKey, "ProductName"), expected);
  }
}

TEST(LinuxMachineHiveTest, NothingKnownLeavesBothKeysEmptyButForAZeroClock) {
  TMemoryRegistry hive = plat::BuildLinuxMachineHive({});
  for (const char* name : {"ProductName", "CurrentVersion", "CurrentBuildNumber"}) {
    EXPECT_EQ(Value(hive, plat::kCurrentVersionKey, name), std::nullopt) << name;
  }
  EXPECT_EQ(ProcessorKey({}).mhz, 0);
}

// The hive and the start-up report's records spell the same keys and value names separately
// (the records as Windows names them): a name the two spell apart reads as an empty field.
TEST(LinuxMachineHiveTest, TheRecordsReadEveryFieldTheHiveBuilds) {
  TLinuxMachineFacts facts;
  facts.CpuInfo = kIntelCpuInfo;
  facts.OsRelease = "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\n";
  facts.KernelRelease = "6.1.0-28-amd64";
  facts.BaseFrequency = "2100000";
  TMemoryRegistry hive = plat::BuildLinuxMachineHive(facts);
  plat::TScopedRegistry inPlace(hive);

  const TCPU_Info cpu;
  EXPECT_EQ(cpu.CPUName, "Intel(R) Xeon(R) Gold 6130 CPU @ 2.10GHz");
  EXPECT_EQ(cpu.VendorID, "GenuineIntel");
  EXPECT_EQ(cpu.CoreID, "Intel64 Family 6 Model 85 Stepping 4");
  EXPECT_EQ(cpu.WindowsMHz, 2100);
  const TOS_Info os;
  EXPECT_EQ(os.OSName, "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(os.Version, "12");
  EXPECT_EQ(os.Build, "6.1.0-28-amd64");
  EXPECT_EQ(os.RegisteredOwner, "");
  EXPECT_EQ(os.RegisteredOrganization, "");
}

TEST(LinuxMachineHiveTest, TheMachineHiveHoldsBothKeysAndThisKernel) {
  TRegistry reg(plat::SystemRegistry());
  reg.RootKey = HKEY_LOCAL_MACHINE;
  EXPECT_TRUE(reg.OpenKeyReadOnly(plat::kCentralProcessorKey));
  ASSERT_TRUE(reg.OpenKeyReadOnly(plat::kCurrentVersionKey));
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  EXPECT_EQ(reg.ReadString("CurrentBuildNumber"), names.release);
}

}  // namespace

#endif
