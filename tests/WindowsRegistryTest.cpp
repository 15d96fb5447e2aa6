// The registry accessor over the real Windows registry: the machine keys the records read, and
// values of every type that the test writes under a key of its own and removes afterwards.
// Part of the Windows build only.
#if defined(_WIN32)

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/Registry.h"
#include "sysinfo/uMIRELT_SystemInfo.h"
#include "tests/support/RegistryErrors.h"

// After Registry.h: windows.h defines the root key names as macros.
#include <windows.h>

namespace {

using plat::ERegistryException;
using plat::TRegistry;
using plat::TRootKey;

using test_support::RegistryError;

TEST(WindowsMachineKeysTest, TheRecordsReadTheProcessorAndSystemKeys) {
  // The records are meant to be tested against the real registry, so the test stops here if
  // another one is in force.
  ASSERT_EQ(&plat::CurrentRegistry(), &plat::SystemRegistry());
  const TCPU_Info cpu;  // raises when "~Mhz" is not a readable REG_DWORD
  EXPECT_FALSE(cpu.CPUName.empty());
  EXPECT_GT(cpu.WindowsMHz, 0);
  const TOS_Info os;
  EXPECT_FALSE(os.OSName.empty());
  EXPECT_FALSE(os.Build.empty());
}

// The machine key as Windows 11 leaves it, written into this Wine prefix's own registry for the
// length of the test and put back as it was: the record shows the true version and name.
TEST(WindowsMachineKeysTest, TheSystemRecordShowsWindows11AsItIs) {
  const wchar_t* const key = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  HKEY os = nullptr;
  // One handle serves the saving, the overwriting and the restoring, hence both rights. If it
  // can't be opened, the test ends before any value has changed.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &os),
            ERROR_SUCCESS);
  struct TSaved {
    const wchar_t* name;
    bool existed = false;
    DWORD type = 0;
    std::vector<BYTE> data = std::vector<BYTE>(512);
  };
  std::vector<TSaved> saved = {{L"ProductName"},
                               {L"CurrentVersion"},
                               {L"CurrentBuildNumber"},
                               {L"CurrentMajorVersionNumber"},
                               {L"CurrentMinorVersionNumber"}};
  for (TSaved& value : saved) {
    DWORD size = static_cast<DWORD>(value.data.size());
    // `size` goes in as the buffer's capacity and comes back as the number of bytes stored;
    // trimming `data` to it lets the restore write back exactly what was there.
    value.existed = RegQueryValueExW(os, value.name, nullptr, &value.type, value.data.data(),
                                     &size) == ERROR_SUCCESS;
    value.data.resize(size);
  }
  auto setText = [&](const wchar_t* name, const std::wstring& text) {
    // The size is in bytes and includes the terminating null: "22631" takes (5 + 1) * 2 = 12.
    return RegSetValueExW(os, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  };
  auto setDword = [&](const wchar_t* name, DWORD number) {
    return RegSetValueExW(os, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                          sizeof number);
  };
  // The outcome is kept rather than asserted at once, because a failed ASSERT returns from the
  // test and would skip the restore below.
  const bool written = setText(L"ProductName", L"Windows 10 Pro") == ERROR_SUCCESS &&
                       setText(L"CurrentVersion", L"6.3") == ERROR_SUCCESS &&
                       setText(L"CurrentBuildNumber", L"22631") == ERROR_SUCCESS &&
                       setDword(L"CurrentMajorVersionNumber", 10) == ERROR_SUCCESS &&
                       setDword(L"CurrentMinorVersionNumber", 0) == ERROR_SUCCESS;
  // The record must be built while the substitute values are in place, but is compared only after
  // they are gone; the optional carries it across the restore.
  std::optional<TOS_Info> record;
  if (written) {
    record.emplace();
  }
  for (const TSaved& value : saved) {
    if (value.existed) {
      RegSetValueExW(os, value.name, 0, value.type, value.data.data(),
                     static_cast<DWORD>(value.data.size()));
    } else {
      // A value that was absent before is removed, not left behind with the test's content.
      RegDeleteValueW(os, value.name);
    }
  }
  RegCloseKey(os);
  // Guards the dereferences below: `record` is empty when a write failed.
  ASSERT_TRUE(written);
  // The stored ProductName says Windows 10, so the 11 has to come from build 22631. Likewise
  // "10.0" comes from the two DWORDs and not from the "6.3" in CurrentVersion.
  EXPECT_EQ(record->OSName, "Windows 11 Pro");
  EXPECT_EQ(record->Version, "10.0");
  EXPECT_EQ(record->Build, "22631");
}

// HKCU\Software\<unique name>, filled through the Win32 API: the accessor itself never writes.
class WindowsRegistryValuesTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running at the same time apart. `key_` can only set
  // values; reading goes through the key that `reg` opens itself.
  void SetUp() override {
    path_ = "Software\\TandrelThreadsTest-" + std::to_string(GetCurrentProcessId());
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key_, nullptr),
              ERROR_SUCCESS);
    reg.RootKey = TRootKey::CurrentUser;
  }

  // Runs even when SetUp fails, so `key_` may still be null. Both handles are closed before the
  // key is deleted, since Windows keeps a deleted key until its last handle closes.
  void TearDown() override {
    reg.CloseKey();
    if (key_ != nullptr) {
      RegCloseKey(key_);
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, path_.c_str());
  }

  // Stores the bytes under whatever type the caller names, which lets a test pair any type with
  // any size. A failed ASSERT leaves only this helper, though the test is still marked as failed.
  void Set(const wchar_t* name, DWORD type, const void* data, std::size_t bytes) {
    ASSERT_EQ(RegSetValueExW(key_, name, 0, type, static_cast<const BYTE*>(data),
                             static_cast<DWORD>(bytes)),
              ERROR_SUCCESS);
  }
  void SetText(const wchar_t* name, DWORD type, const std::wstring& text) {
    Set(name, type, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  }

  std::string path_;
  HKEY key_ = nullptr;
  TRegistry reg{plat::SystemRegistry()};
};

// The first name is written as "Größe" and read in capitals, so lookup must ignore case beyond
// ASCII. The emoji needs a surrogate pair in UTF-16, and the long text takes 10,002 bytes with its
// terminator. A missing text reads as empty, whereas a missing integer raises an error.
TEST_F(WindowsRegistryValuesTest, TextsComeBackWholeAndUnexpanded) {
  const std::wstring longText(5000, L'x');  // far beyond any first guess at a buffer
  SetText(L"Gr\u00f6\u00dfe", REG_SZ, L"\u03a9\u03bc\u03ad\u03b3\u03b1 \U0001F600");
  SetText(L"Path", REG_EXPAND_SZ, L"%SystemRoot%\\x");
  SetText(L"Long", REG_SZ, longText);
  ASSERT_TRUE(reg.OpenKeyReadOnly(path_));
  EXPECT_EQ(reg.ReadString("GR\u00d6\u00dfE"), "\u03a9\u03bc\u03ad\u03b3\u03b1 \U0001F600");
  EXPECT_EQ(reg.ReadString("Path"), "%SystemRoot%\\x");
  EXPECT_EQ(reg.ReadString("Long"), std::string(longText.size(), 'x'));
  EXPECT_EQ(reg.ReadString("Missing"), "");
}

TEST_F(WindowsRegistryValuesTest, IntegersAreFourByteDwordsAndOtherValuesFail) {
  const DWORD mhz = 2096;
  const DWORD allOnes = 0xFFFFFFFFu;
  const ULONGLONG wide = 2096;
  // Little-endian 0x0830, which is 2096 again: size and content match the valid DWORD, so only the
  // type can make the read fail.
  const BYTE fourBytes[] = {0x30, 0x08, 0, 0};
  Set(L"~MHz", REG_DWORD, &mhz, sizeof mhz);
  Set(L"AllOnes", REG_DWORD, &allOnes, sizeof allOnes);
  Set(L"Wide", REG_QWORD, &wide, sizeof wide);
  Set(L"Bytes", REG_BINARY, fourBytes, sizeof fourBytes);
  ASSERT_TRUE(reg.OpenKeyReadOnly(path_));
  EXPECT_EQ(reg.ReadInteger("~Mhz"), 2096);
  // The 32 bits are taken as signed, so 0xFFFFFFFF becomes -1.
  EXPECT_EQ(reg.ReadInteger("AllOnes"), -1);
  // Eight bytes fail as unreadable data, while four bytes of the wrong type get as far as the type
  // check and its different message.
  EXPECT_EQ(RegistryError([&] { reg.ReadInteger("Wide"); }), "Failed to get data for 'Wide'");
  EXPECT_EQ(RegistryError([&] { reg.ReadInteger("Bytes"); }), "Invalid data type for 'Bytes'");
  EXPECT_EQ(RegistryError([&] { reg.ReadString("~MHz"); }), "Invalid data type for '~MHz'");
  EXPECT_EQ(RegistryError([&] { reg.ReadInteger("Missing"); }), "Failed to get data for 'Missing'");
}

TEST_F(WindowsRegistryValuesTest, OnlyExistingKeysOfTheChosenRootOpen) {
  // A leading backslash is accepted and the path still counts from the root key.
  EXPECT_TRUE(reg.OpenKeyReadOnly("\\" + path_));
  EXPECT_FALSE(reg.OpenKeyReadOnly(path_ + "\\Missing"));
  reg.RootKey = TRootKey::LocalMachine;
  EXPECT_FALSE(reg.OpenKeyReadOnly(path_));
}

}  // namespace

#endif  // _WIN32
