// The registry accessor over in-memory hives: text and integer reads, their errors, names that
// differ only in case, and how a key is opened and closed.
#include <gtest/gtest.h>

#include <functional>

#include "platform/system/Registry.h"
#include "tests/support/RegistryErrors.h"

namespace {

using plat::ERegistryException;
using plat::HKEY_CURRENT_USER;
using plat::HKEY_LOCAL_MACHINE;
using plat::TMemoryRegistry;
using plat::TRegAccess;
using plat::TRegistry;
using plat::TRegType;
using plat::TRegValue;

const char* const kKey = "Software\\Test";

TRegValue Raw(TRegType type, std::vector<std::uint8_t> bytes) {
  TRegValue value;
  value.Type = type;
  value.Data = std::move(bytes);
  return value;
}

using test_support::RegistryError;

// A hive holding one value in kKey, read through an accessor with that key open.
struct TOneValue {
  TOneValue(const std::string& name, TRegValue value) {
    hive.SetValue(HKEY_CURRENT_USER, kKey, name, std::move(value));
    EXPECT_TRUE(reg.OpenKeyReadOnly(kKey));
  }
  TMemoryRegistry hive;
  TRegistry reg{hive};
};

TEST(RegistryReadTest, ReadStringGivesTheTextUpToItsFirstNull) {
  struct Case {
    const char* what;
    TRegValue value;
    std::string expected;
  };
  const Case cases[] = {
      {"REG_SZ", TRegValue::String("Intel(R) Xeon(R)"), "Intel(R) Xeon(R)"},
      {"REG_SZ, leading blanks", TRegValue::String("  x  "), "  x  "},
      {"REG_EXPAND_SZ stays unexpanded", TRegValue::ExpandString("%SystemRoot%\\x"),
       "%SystemRoot%\\x"},
      {"non-ASCII", TRegValue::String("Größe – Ωμέγα 😀"), "Größe – Ωμέγα 😀"},
      {"embedded null", Raw(TRegType::Sz, {'a', 0, 'b', 0, 0, 0, 'c', 0, 0, 0}), "ab"},
      {"no terminator", Raw(TRegType::Sz, {'a', 0, 'b', 0}), "ab"},
      {"odd byte count", Raw(TRegType::ExpandSz, {'a', 0, 'b'}), "a"},
      {"only a null", TRegValue::String(""), ""},
      {"no data", Raw(TRegType::Sz, {}), ""},
      // Nothing to misread, so the type is not looked at.
      {"binary without data", TRegValue::Binary({}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TOneValue one("V", c.value);
    EXPECT_EQ(one.reg.ReadString("V"), c.expected);
  }
}

TEST(RegistryReadTest, ReadStringOfANonTextTypeIsAnInvalidDataType) {
  const TRegValue values[] = {
      TRegValue::Dword(7),
      TRegValue::Qword(7),
      TRegValue::Binary({'a', 0, 0, 0}),
      Raw(TRegType::MultiSz, {'a', 0, 0, 0, 0, 0}),
  };
  for (const TRegValue& value : values) {
    SCOPED_TRACE(static_cast<int>(value.Type));
    TOneValue one("Build Number", value);
    EXPECT_EQ(RegistryError([&] { one.reg.ReadString("Build Number"); }),
              "Invalid data type for 'Build Number'");
  }
}

TEST(RegistryReadTest, ReadIntegerReadsADwordAsSigned32Bits) {
  struct Case {
    TRegValue value;
    std::int32_t expected;
  };
  const Case cases[] = {
      {TRegValue::Dword(2400), 2400},
      {TRegValue::Dword(0x80000000u), INT32_MIN},
      {TRegValue::Dword(0xFFFFFFFFu), -1},
      // A short REG_DWORD fills the low bytes; the missing high bytes read as zero.
      {Raw(TRegType::Dword, {0x34, 0x12}), 0x1234},
      {Raw(TRegType::Dword, {0x01, 0x02, 0x83}), 0x830201},
      {Raw(TRegType::Dword, {}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    TOneValue one("~Mhz", c.value);
    EXPECT_EQ(one.reg.ReadInteger("~Mhz"), c.expected);
  }
}

TEST(RegistryReadTest, ReadIntegerFailsOnMoreThanFourBytesBeforeLookingAtTheType) {
  const std::string failed = "Failed to get data for '~Mhz'";
  const std::string invalid = "Invalid data type for '~Mhz'";
  struct Case {
    const char* what;
    TRegValue value;
    std::string expected;
  };
  const Case cases[] = {
      {"REG_DWORD of 5 bytes", Raw(TRegType::Dword, {1, 0, 0, 0, 0}), failed},
      {"REG_QWORD", TRegValue::Qword(2400), failed},
      {"REG_BINARY of 8 bytes", TRegValue::Binary({1, 2, 3, 4, 5, 6, 7, 8}), failed},
      {"REG_SZ of 12 bytes", TRegValue::String("12345"), failed},
      {"REG_BINARY of 4 bytes", TRegValue::Binary({0x60, 0x09, 0, 0}), invalid},
      {"REG_SZ of 4 bytes", TRegValue::String("7"), invalid},
      {"REG_SZ without data", Raw(TRegType::Sz, {}), invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TOneValue one("~Mhz", c.value);
    EXPECT_EQ(RegistryError([&] { one.reg.ReadInteger("~Mhz"); }), c.expected);
  }
}

TEST(RegistryReadTest, AnAbsentValueReadsAsEmptyTextAndFailsAsInteger) {
  TOneValue one("V", TRegValue::String("x"));
  EXPECT_EQ(one.reg.ReadString("Missing"), "");
  EXPECT_EQ(RegistryError([&] { one.reg.ReadInteger("Missing"); }),
            "Failed to get data for 'Missing'");
}

TEST(RegistryReadTest, WithNoKeyCurrentTextsAreEmptyAndIntegersFail) {
  TMemoryRegistry hive;
  TRegistry registry(hive);
  hive.SetValue(HKEY_CURRENT_USER, kKey, "V", TRegValue::Dword(1));
  hive.SetValue(HKEY_CURRENT_USER, kKey, "T", TRegValue::String("t"));

  // Never opened.
  EXPECT_EQ(registry.ReadString("T"), "");
  EXPECT_EQ(RegistryError([&] { registry.ReadInteger("V"); }), "Failed to get data for 'V'");

  // Closed.
  ASSERT_TRUE(registry.OpenKeyReadOnly(kKey));
  registry.CloseKey();
  EXPECT_EQ(registry.ReadString("T"), "");
  EXPECT_EQ(RegistryError([&] { registry.ReadInteger("V"); }), "Failed to get data for 'V'");

  // A failed open leaves no key current, not even the one open before it.
  ASSERT_TRUE(registry.OpenKeyReadOnly(kKey));
  EXPECT_FALSE(registry.OpenKeyReadOnly("Software\\Missing"));
  EXPECT_EQ(registry.ReadString("T"), "");
  EXPECT_EQ(hive.OpenKeyCount(), 0);
}

TEST(RegistryReadTest, NamesAndPathsIgnoreCase) {
  TMemoryRegistry hive;
  TRegistry registry(hive);
  hive.SetValue(HKEY_CURRENT_USER, "SOFTWARE\\Vendor\\Größe", "~MHz", TRegValue::Dword(2096));
  hive.SetValue(HKEY_CURRENT_USER, "SOFTWARE\\Vendor\\Größe", "ÄÖÜ Ελλάδα Привет Ÿ",
                TRegValue::String("folded"));
  // As on Windows, letters are matched one for one: "ß" is not "SS".
  EXPECT_FALSE(registry.OpenKeyReadOnly("software\\VENDOR\\GRÖSSE"));
  ASSERT_TRUE(registry.OpenKeyReadOnly("software\\VENDOR\\GRÖßE"));
  EXPECT_EQ(registry.ReadInteger("~Mhz"), 2096);
  EXPECT_EQ(registry.ReadString("äöü ΕΛΛΆΔΑ пРИВЕТ ÿ"), "folded");
  EXPECT_EQ(registry.ReadString("aou ελλαδα привет y"), "");
}

TEST(RegistryReadTest, KeysBelongToTheirRootAndExistWithTheirAncestors) {
  TMemoryRegistry hive;
  TRegistry registry(hive);
  hive.SetValue(HKEY_LOCAL_MACHINE, "A\\B\\C", "V", TRegValue::String("c"));
  EXPECT_FALSE(registry.OpenKeyReadOnly("A\\B\\C"));  // RootKey is still HKEY_CURRENT_USER
  registry.RootKey = HKEY_LOCAL_MACHINE;
  EXPECT_TRUE(registry.OpenKeyReadOnly("A\\B"));
  EXPECT_TRUE(registry.OpenKeyReadOnly("\\A\\B\\C"));
  EXPECT_EQ(registry.ReadString("V"), "c");
  EXPECT_FALSE(registry.OpenKeyReadOnly("A\\B\\C\\D"));
}

TEST(RegistryAccessTest, OpenSettlesForLessAccessAndStopsWhenTheKeyIsMissing) {
  struct Case {
    const char* what;
    std::optional<TRegAccess> granted;  // nullopt: the key does not exist
    bool opens;
    std::vector<TRegAccess> requests;
  };
  const Case cases[] = {
      {"full read", TRegAccess::Read, true, {TRegAccess::Read}},
      {"query and enumerate",
       TRegAccess::QueryAndEnumerate,
       true,
       {TRegAccess::Read, TRegAccess::QueryAndEnumerate}},
      {"query only",
       TRegAccess::QueryValue,
       true,
       {TRegAccess::Read, TRegAccess::QueryAndEnumerate, TRegAccess::QueryValue}},
      {"missing", std::nullopt, false, {TRegAccess::Read}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryRegistry hive;
    if (c.granted) {
      hive.AddKey(HKEY_LOCAL_MACHINE, kKey, *c.granted);
      hive.SetValue(HKEY_LOCAL_MACHINE, kKey, "V", TRegValue::String("v"));
    }
    TRegistry reg(hive);
    reg.RootKey = HKEY_LOCAL_MACHINE;
    EXPECT_EQ(reg.OpenKeyReadOnly(kKey), c.opens);
    EXPECT_EQ(hive.AccessRequests(), c.requests);
    EXPECT_EQ(reg.ReadString("V"), c.opens ? "v" : "");
    // Opening never creates: a missing key is still missing the second time.
    EXPECT_EQ(reg.OpenKeyReadOnly(kKey), c.opens);
  }
}

// A registry that refuses every open, as for a key whose permissions deny even querying.
class TDenyingRegistry : public TMemoryRegistry {
 public:
  plat::TRegOpenResult OpenKey(plat::TRootKey root, const std::string& path, TRegAccess access,
                               KeyHandle& key) override {
    // Asked, so that the request is recorded, and refused.
    if (TMemoryRegistry::OpenKey(root, path, access, key) == plat::TRegOpenResult::Opened) {
      CloseKey(key);
    }
    return plat::TRegOpenResult::AccessDenied;
  }
};

TEST(RegistryAccessTest, OpenFailsWhenEvenQueryingIsRefused) {
  TDenyingRegistry hive;
  hive.SetValue(HKEY_CURRENT_USER, kKey, "V", TRegValue::String("v"));
  TRegistry reg(hive);
  EXPECT_FALSE(reg.OpenKeyReadOnly(kKey));
  EXPECT_EQ(hive.AccessRequests(),
            (std::vector{TRegAccess::Read, TRegAccess::QueryAndEnumerate, TRegAccess::QueryValue}));
  EXPECT_EQ(reg.ReadString("V"), "");
  EXPECT_EQ(hive.OpenKeyCount(), 0);
}

TEST(RegistryLifetimeTest, AKeyIsClosedOnReopenAndWhenTheAccessorGoes) {
  TMemoryRegistry hive;
  hive.AddKey(HKEY_CURRENT_USER, "A");
  hive.AddKey(HKEY_CURRENT_USER, "B");
  {
    TRegistry reg(hive);
    ASSERT_TRUE(reg.OpenKeyReadOnly("A"));
    ASSERT_TRUE(reg.OpenKeyReadOnly("B"));
    EXPECT_EQ(hive.OpenKeyCount(), 1);
  }
  EXPECT_EQ(hive.OpenKeyCount(), 0);
}

TEST(RegistryLifetimeTest, ScopedRegistryReplacesTheMachineOnesForNewAccessors) {
  TMemoryRegistry outer;
  TMemoryRegistry inner;
  outer.SetValue(HKEY_CURRENT_USER, kKey, "V", TRegValue::String("outer"));
  inner.SetValue(HKEY_CURRENT_USER, kKey, "V", TRegValue::String("inner"));
  auto read = [] {
    TRegistry reg;
    reg.OpenKeyReadOnly(kKey);
    return reg.ReadString("V");
  };
  {
    const plat::TScopedRegistry useOuter(outer);
    {
      const plat::TScopedRegistry useInner(inner);
      EXPECT_EQ(read(), "inner");
    }
    EXPECT_EQ(read(), "outer");
    EXPECT_EQ(&plat::CurrentRegistry(), &outer);
  }
  EXPECT_EQ(&plat::CurrentRegistry(), &plat::SystemRegistry());
}

TEST(RegistryTextTest, TextsAreStoredAsNullTerminatedUtf16LittleEndian) {
  EXPECT_EQ(TRegValue::String("A\xC3\xA9").Data,
            (std::vector<std::uint8_t>{'A', 0, 0xE9, 0, 0, 0}));
  EXPECT_EQ(TRegValue::Dword(0x01020304).Data, (std::vector<std::uint8_t>{4, 3, 2, 1}));
  // U+1F600 takes a surrogate pair.
  EXPECT_EQ(plat::Utf8ToUtf16Le("\xF0\x9F\x98\x80"),
            (std::vector<std::uint8_t>{0x3D, 0xD8, 0x00, 0xDE}));
}

TEST(RegistryTextTest, WhatIsNotACharacterBecomesTheReplacementCharacter) {
  const std::string replacement = "\xEF\xBF\xBD";
  auto roundTrip = [](const std::string& utf8) {
    const std::vector<std::uint8_t> bytes = plat::Utf8ToUtf16Le(utf8);
    return plat::Utf16LeToUtf8(bytes.data(), bytes.size());
  };
  EXPECT_EQ(roundTrip("a\xFF"
                      "b"),
            "a" + replacement + "b");
  EXPECT_EQ(roundTrip("\xC0\xAF"), replacement + replacement);                    // overlong "/"
  EXPECT_EQ(roundTrip("\xED\xA0\x80"), replacement + replacement + replacement);  // surrogate
  EXPECT_EQ(roundTrip("\xE2\x82"), replacement + replacement);                    // cut short
  const std::uint8_t loneHigh[] = {0x3D, 0xD8, 'x', 0};
  EXPECT_EQ(plat::Utf16LeToUtf8(loneHigh, sizeof loneHigh), replacement + "x");
  const std::uint8_t loneLow[] = {0x00, 0xDE};
  EXPECT_EQ(plat::Utf16LeToUtf8(loneLow, sizeof loneLow), replacement);
}

}  // namespace
