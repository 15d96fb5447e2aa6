// The processors' clock and temperature read from a fake sysfs tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/system/ProcessorClock.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

class ProcessorClockTest : public ::testing::Test {
 protected:
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
  }

  const test_support::TScratchFolder scratch_{"sysfs"};
  const fs::path& root = scratch_.Path();
};

TEST_F(ProcessorClockTest, FastestProcessorAndHottestZone) {
  Write("sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq", "2600000\n");
  Write("sys/devices/system/cpu/cpu1/cpufreq/scaling_cur_freq", "3900000\n");
  Write("sys/devices/system/cpu/cpu2/online", "1\n");  // no cpufreq: skipped
  // Not processors, though their names start alike.
  Write("sys/devices/system/cpu/cpufreq/scaling_cur_freq", "9900000\n");
  Write("sys/devices/system/cpu/cpuidle/scaling_cur_freq", "9900000\n");
  Write("sys/class/thermal/thermal_zone0/temp", "45000\n");
  Write("sys/class/thermal/thermal_zone1/temp", "61500\n");
  Write("sys/class/hwmon/hwmon0/temp1_input", "99000\n");  // zones exist: hwmon not read

  const plat::TProcessorClock clock(root.string());
  EXPECT_TRUE(clock.Available());
  plat::TProcessorClockReading reading = clock.Read();
  EXPECT_EQ(reading.mhz, 3900.0);
  EXPECT_EQ(reading.celsius, 61.5);

  // Each reading reads again; a file gone since is left out.
  Write("sys/devices/system/cpu/cpu1/cpufreq/scaling_cur_freq", "2000000\n");
  fs::remove(root / "sys/class/thermal/thermal_zone1/temp");
  reading = clock.Read();
  EXPECT_EQ(reading.mhz, 2600.0);
  EXPECT_EQ(reading.celsius, 45.0);
}

TEST_F(ProcessorClockTest, HwmonWhereThereAreNoThermalZones) {
  Write("sys/class/hwmon/hwmon0/temp1_input", "48000\n");
  Write("sys/class/hwmon/hwmon1/temp2_input", "52000\n");
  Write("sys/class/hwmon/hwmon1/temp2_max", "99000\n");
  const plat::TProcessorClock clock(root.string());
  EXPECT_TRUE(clock.Available());
  EXPECT_EQ(clock.Read().mhz, std::nullopt);
  EXPECT_EQ(clock.Read().celsius, 52.0);
}

TEST_F(ProcessorClockTest, AVirtualMachineWithNothingToReadIsNotAvailable) {
  Write("sys/devices/system/cpu/cpu0/online", "1\n");
  Write("sys/class/thermal/cooling_device0/type", "Processor\n");
  const plat::TProcessorClock clock(root.string());
  EXPECT_FALSE(clock.Available());
  EXPECT_TRUE(clock.Read().Empty());
  EXPECT_FALSE(plat::TProcessorClock((root / "missing").string()).Available());
}

}  // namespace
