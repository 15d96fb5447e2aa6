// The processor and operating-system records and the start-up report, over an in-memory
// registry and a stopwatch that answers at once.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

#include "common/SystemReport.h"
#include "platform/system/Registry.h"
#include "platform/system/SysUtils.h"
#include "tests/support/RegistryErrors.h"

namespace {

using plat::ERegistryException;
using plat::HKEY_LOCAL_MACHINE;
using plat::TRegAccess;
using plat::TRegType;
using plat::TRegValue;

const char* const kCpuKey = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
const char* const kOsKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

struct TFakeLines {
  void Add(const std::string& line) { Items.push_back(line); }
  std::vector<std::string> Items;
};

struct TFakeMemo {
  std::unique_ptr<TFakeLines> Lines = std::make_unique<TFakeLines>();
};

class ECalibrationFailed : public plat::Exception {
 public:
  ECalibrationFailed() : Exception("calibration failed") {}
};

struct TFakeStopWatch {
  long double GetCpuSpeed(bool force) {
    forceArgs.push_back(force);
    linesAtCall = memo->Lines->Items.size();
    if (fail) {
      throw ECalibrationFailed();
    }
    return rate;
  }

  const TFakeMemo* memo = nullptr;
  long double rate = 2394567890.4L;
  bool fail = false;
  std::vector<bool> forceArgs;
  std::size_t linesAtCall = 0;
};

// A hive that can refuse every open of one key, as its permissions might.
class TGuardedRegistry : public plat::TMemoryRegistry {
 public:
  plat::TRegOpenResult OpenKey(plat::TRootKey root, const std::string& path, TRegAccess access,
                               KeyHandle& key) override {
    if (path == deniedKey) {
      // Asked, so that the request is recorded, and refused.
      if (TMemoryRegistry::OpenKey(root, path, access, key) == plat::TRegOpenResult::Opened) {
        CloseKey(key);
      }
      return plat::TRegOpenResult::AccessDenied;
    }
    return TMemoryRegistry::OpenKey(root, path, access, key);
  }

  std::string deniedKey;
};

TRegValue Raw(TRegType type, std::vector<std::uint8_t> bytes) {
  TRegValue value;
  value.Type = type;
  value.Data = std::move(bytes);
  return value;
}

const std::vector<std::string> kNormalReport = {
    "CPU Name:   Intel(R) Xeon(R) Gold 6130 CPU @ 2.10GHz",
    "Vendor ID: GenuineIntel",
    "Core ID: Intel64 Family 6 Model 85 Stepping 4",
    "Windows MHz: 2095",
    "MIRELT CPU Clock speed is 2,394,567,890 Hz",
    "OS Name: Windows 10 Pro",
    "Version: 6.3",
    "Build: 19045",
    "Registered Owner: Ada",
    "Registered Organization: Tandrel Labs",
};

class SystemReportTest : public ::testing::Test {
 protected:
  SystemReportTest() : savedSettings_(plat::FormatSettings) {
    plat::FormatSettings = {".", ","};
    watch.memo = &memo;
    cpu = {
        {"ProcessorNameString", TRegValue::String("  Intel(R) Xeon(R) Gold 6130 CPU @ 2.10GHz")},
        {"VendorIdentifier", TRegValue::String("GenuineIntel")},
        {"Identifier", TRegValue::String("Intel64 Family 6 Model 85 Stepping 4")},
        {"~MHz", TRegValue::Dword(2095)},  // Windows spells it so; the report asks for "~Mhz"
        {"FeatureSet", TRegValue::Dword(0x3D1B3FFF)},
    };
    os = {
        {"ProductName", TRegValue::String("Windows 10 Pro")},
        {"CurrentVersion", TRegValue::String("6.3")},
        {"CurrentBuildNumber", TRegValue::String("19045")},
        {"RegisteredOwner", TRegValue::String("Ada")},
        {"RegisteredOrganization", TRegValue::String("Tandrel Labs")},
        {"SystemRoot", TRegValue::ExpandString("%SystemDrive%\\Windows")},
    };
  }
  ~SystemReportTest() override { plat::FormatSettings = savedSettings_; }

  // Runs the report over the machine described by the fields below; returns its lines.
  const std::vector<std::string>& Report() {
    for (auto& [keyValues, path, exists] :
         {std::tuple{&cpu, kCpuKey, cpuKeyExists}, std::tuple{&os, kOsKey, osKeyExists}}) {
      if (exists) {
        hive.AddKey(HKEY_LOCAL_MACHINE, path);
        for (const auto& [name, value] : *keyValues) {
          hive.SetValue(HKEY_LOCAL_MACHINE, path, name, value);
        }
      }
    }
    const plat::TScopedRegistry useHive(hive);
    ShowSystemInfo(memo, watch);
    return memo.Lines->Items;
  }

  // Runs the report, expecting an ERegistryException; returns its message.
  std::string ReportError() {
    return test_support::RegistryError([this] { Report(); });
  }

  std::vector<std::string> Lines(std::size_t first, std::size_t count) const {
    return {kNormalReport.begin() + static_cast<std::ptrdiff_t>(first),
            kNormalReport.begin() + static_cast<std::ptrdiff_t>(first + count)};
  }

  std::map<std::string, TRegValue> cpu;
  std::map<std::string, TRegValue> os;
  bool cpuKeyExists = true;
  bool osKeyExists = true;
  TGuardedRegistry hive;
  TFakeMemo memo;
  TFakeStopWatch watch;

 private:
  plat::TFormatSettings savedSettings_;
};

TEST_F(SystemReportTest, WritesTenLinesAndLeavesNoKeyOpen) {
  EXPECT_EQ(Report(), kNormalReport);
  EXPECT_EQ(watch.forceArgs, std::vector<bool>{false});
  EXPECT_EQ(watch.linesAtCall, 4u);  // each line reaches the memo as soon as it is built
  EXPECT_EQ(hive.OpenKeyCount(), 0);
  EXPECT_EQ(hive.AccessRequests(), (std::vector{TRegAccess::Read, TRegAccess::Read}));
}

TEST_F(SystemReportTest, AnAbsentOrEmptyTextLeavesTheLabelAlone) {
  cpu.erase("ProcessorNameString");
  cpu["VendorIdentifier"] = TRegValue::String("");
  cpu["Identifier"] = Raw(TRegType::Sz, {});
  os.erase("RegisteredOwner");
  os.erase("RegisteredOrganization");
  std::vector<std::string> expected = kNormalReport;
  expected[0] = "CPU Name: ";
  expected[1] = "Vendor ID: ";
  expected[2] = "Core ID: ";
  expected[8] = "Registered Owner: ";
  expected[9] = "Registered Organization: ";
  EXPECT_EQ(Report(), expected);
}

TEST_F(SystemReportTest, TheClockIsWrittenAsASigned32BitNumber) {
  const std::pair<std::uint32_t, const char*> cases[] = {
      {2400, "Windows MHz: 2400"},
      {0x80000000u, "Windows MHz: -2147483648"},
      {0xFFFFFFFFu, "Windows MHz: -1"},
  };
  for (const auto& [stored, line] : cases) {
    SCOPED_TRACE(line);
    cpu["~MHz"] = TRegValue::Dword(stored);
    memo.Lines->Items.clear();
    hive = TGuardedRegistry();
    ASSERT_EQ(Report().size(), 10u);
    EXPECT_EQ(memo.Lines->Items[3], line);
  }
}

TEST_F(SystemReportTest, TheMeasuredRateFollowsTheThousandSeparatorAndRoundsHalfUp) {
  struct Case {
    plat::TFormatSettings settings;
    long double rate;
    const char* line;
  };
  const Case cases[] = {
      {{",", "."}, 2394567890.4L, "MIRELT CPU Clock speed is 2.394.567.890 Hz"},
      {{".", ""}, 2394567890.4L, "MIRELT CPU Clock speed is 2394567890 Hz"},
      {{".", ","}, 2394567890.5L, "MIRELT CPU Clock speed is 2,394,567,891 Hz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    plat::FormatSettings = c.settings;
    watch.rate = c.rate;
    memo.Lines->Items.clear();
    ASSERT_EQ(Report().size(), 10u);
    EXPECT_EQ(memo.Lines->Items[4], c.line);
  }
}

TEST_F(SystemReportTest, AProcessorKeyThatCannotBeOpenedFailsOnTheClockBeforeAnyLine) {
  for (const bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "missing" : "refused");
    hive = TGuardedRegistry();
    cpuKeyExists = !missing;
    hive.deniedKey = missing ? "" : kCpuKey;
    EXPECT_EQ(ReportError(), "Failed to get data for '~Mhz'");
    EXPECT_TRUE(memo.Lines->Items.empty());
    EXPECT_TRUE(watch.forceArgs.empty());
    EXPECT_EQ(hive.OpenKeyCount(), 0);
    // The operating-system key is never asked for.
    EXPECT_EQ(hive.AccessRequests().size(), missing ? 1u : 3u);
  }
}

TEST_F(SystemReportTest, AClockValueThatIsNotAFourByteDwordFailsBeforeAnyLine) {
  const std::string failed = "Failed to get data for '~Mhz'";
  const std::string invalid = "Invalid data type for '~Mhz'";
  struct Case {
    const char* what;
    std::optional<TRegValue> value;
    std::string error;
  };
  const Case cases[] = {
      {"absent", std::nullopt, failed},
      {"REG_DWORD of 5 bytes", Raw(TRegType::Dword, {0x2F, 0x08, 0, 0, 0}), failed},
      {"REG_QWORD", TRegValue::Qword(2095), failed},
      {"REG_BINARY of 8 bytes", TRegValue::Binary({0x2F, 0x08, 0, 0, 0, 0, 0, 0}), failed},
      {"REG_BINARY of 4 bytes", TRegValue::Binary({0x2F, 0x08, 0, 0}), invalid},
      {"REG_SZ of 4 bytes", TRegValue::String("7"), invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hive = TGuardedRegistry();
    cpu.erase("~MHz");
    if (c.value) {
      cpu["~MHz"] = *c.value;
    }
    EXPECT_EQ(ReportError(), c.error);
    EXPECT_TRUE(memo.Lines->Items.empty());
    EXPECT_EQ(hive.OpenKeyCount(), 0);
  }
}

TEST_F(SystemReportTest, AProcessorTextOfAnotherTypeFailsBeforeAnyLine) {
  const std::pair<const char*, TRegValue> cases[] = {
      {"ProcessorNameString", TRegValue::Dword(1)},
      {"Identifier", Raw(TRegType::MultiSz, {'x', 0, 0, 0, 0, 0})},
  };
  for (const auto& [name, value] : cases) {
    SCOPED_TRACE(name);
    hive = TGuardedRegistry();
    auto machine = cpu;
    cpu[name] = value;
    EXPECT_EQ(ReportError(), std::string("Invalid data type for '") + name + "'");
    EXPECT_TRUE(memo.Lines->Items.empty());
    EXPECT_EQ(hive.OpenKeyCount(), 0);
    cpu = machine;
  }
}

TEST_F(SystemReportTest, AFailedMeasurementKeepsTheProcessorLinesAndPassesOn) {
  watch.fail = true;
  EXPECT_THROW(Report(), ECalibrationFailed);
  EXPECT_EQ(memo.Lines->Items, Lines(0, 4));
  EXPECT_EQ(hive.OpenKeyCount(), 0);
  EXPECT_EQ(hive.AccessRequests().size(), 1u);  // the operating-system key is never read
}

TEST_F(SystemReportTest, AnOperatingSystemKeyThatCannotBeOpenedGivesBareLabels) {
  for (const bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "missing" : "refused");
    hive = TGuardedRegistry();
    memo.Lines->Items.clear();
    osKeyExists = !missing;
    hive.deniedKey = missing ? "" : kOsKey;
    std::vector<std::string> expected = Lines(0, 5);
    for (const char* label :
         {"OS Name: ", "Version: ", "Build: ", "Registered Owner: ", "Registered Organization: "}) {
      expected.push_back(label);
    }
    EXPECT_EQ(Report(), expected);
    EXPECT_EQ(hive.OpenKeyCount(), 0);
  }
}

TEST_F(SystemReportTest, AnOperatingSystemTextOfAnotherTypeKeepsTheFirstFiveLines) {
  for (const char* name : {"CurrentBuildNumber", "RegisteredOrganization"}) {
    SCOPED_TRACE(name);
    hive = TGuardedRegistry();
    memo.Lines->Items.clear();
    auto machine = os;
    os[name] = TRegValue::Dword(19045);
    EXPECT_EQ(ReportError(), std::string("Invalid data type for '") + name + "'");
    EXPECT_EQ(memo.Lines->Items, Lines(0, 5));
    EXPECT_EQ(hive.OpenKeyCount(), 0);
    os = machine;
  }
}

// Windows 10 and 11 keep "CurrentVersion" at "6.3" and Windows 11 calls itself "Windows 10":
// the numbers beside them tell the truth, and are used only when both are there as DWORDs.
TEST_F(SystemReportTest, TheVersionAndNameOfWindows10And11ComeFromTheirNumbers) {
  const struct {
    const char* name;
    std::optional<TRegValue> major;
    std::optional<TRegValue> minor;
    const char* productName;
    const char* build;
    std::vector<std::string> expected;  // the "OS Name", "Version" and "Build" lines
  } cases[] = {
      {"Windows 11",
       TRegValue::Dword(10),
       TRegValue::Dword(0),
       "Windows 10 Pro",
       "22631",
       {"OS Name: Windows 11 Pro", "Version: 10.0", "Build: 22631"}},
      {"first Windows 11 build",
       TRegValue::Dword(10),
       TRegValue::Dword(0),
       "Windows 10 Home",
       "22000",
       {"OS Name: Windows 11 Home", "Version: 10.0", "Build: 22000"}},
      {"Windows 10",
       TRegValue::Dword(10),
       TRegValue::Dword(0),
       "Windows 10 Pro",
       "19045",
       {"OS Name: Windows 10 Pro", "Version: 10.0", "Build: 19045"}},
      {"Windows 8.1: no numbers",
       std::nullopt,
       std::nullopt,
       "Windows 8.1 Pro",
       "9600",
       {"OS Name: Windows 8.1 Pro", "Version: 6.3", "Build: 9600"}},
      {"one number only",
       TRegValue::Dword(10),
       std::nullopt,
       "Windows 10 Pro",
       "22631",
       {"OS Name: Windows 10 Pro", "Version: 6.3", "Build: 22631"}},
      {"a number of another type",
       TRegValue::String("10"),
       TRegValue::Dword(0),
       "Windows 10 Pro",
       "22631",
       {"OS Name: Windows 10 Pro", "Version: 6.3", "Build: 22631"}},
      {"a build that is not a number",
       TRegValue::Dword(10),
       TRegValue::Dword(0),
       "Windows 10 Pro",
       "22631.1",
       {"OS Name: Windows 10 Pro", "Version: 10.0", "Build: 22631.1"}},
      {"a name that is not Windows 10",
       TRegValue::Dword(10),
       TRegValue::Dword(0),
       "Windows 100 Edition",
       "22631",
       {"OS Name: Windows 100 Edition", "Version: 10.0", "Build: 22631"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hive = TGuardedRegistry();
    memo.Lines->Items.clear();
    const auto machine = os;
    os["ProductName"] = TRegValue::String(c.productName);
    os["CurrentBuildNumber"] = TRegValue::String(c.build);
    if (c.major) {
      os["CurrentMajorVersionNumber"] = *c.major;
    }
    if (c.minor) {
      os["CurrentMinorVersionNumber"] = *c.minor;
    }
    const std::vector<std::string>& lines = Report();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.begin() + 8), c.expected);
    EXPECT_EQ(lines[8], "Registered Owner: Ada");
    EXPECT_EQ(hive.OpenKeyCount(), 0);
    os = machine;
  }
}

}  // namespace
