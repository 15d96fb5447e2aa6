// Reading the user's separators from real locales. de_DE, fr_FR and a single-byte de_CH are
// compiled with localedef (Debian package "locales") into a private directory, each at most
// once per run of this program and only when a test needs it, and found through LOCPATH.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/system/SysUtils.h"
#include "tests/support/ScopedEnvironment.h"

extern char** environ;

// glibc's newlocale() never frees its copy of LOCPATH (only ever set in these tests).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:__argz_add_sep\n";
}

namespace {

namespace fs = std::filesystem;
using plat::ReadSystemFormatSettings;
using plat::TFormatSettings;

using ScopedEnv = test_support::TScopedEnvironment;

// The environment of a user whose regional settings are `locale`, with LOCPATH pointing at
// `dir` when the locale was generated there.
struct UserLocale {
  UserLocale(const std::string& locale, const std::string& dir)
      : all("LC_ALL", locale.c_str()),
        numeric("LC_NUMERIC", nullptr),
        lang("LANG", nullptr),
        path("LOCPATH", dir.empty() ? nullptr : dir.c_str()) {}
  ScopedEnv all, numeric, lang, path;
};

class LocaleSettingsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "tandrel-locales-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) {
      dir_ = pattern;
    }
  }

  static void TearDownTestSuite() {
    if (!dir_.empty()) {
      std::error_code ignored;
      fs::remove_all(dir_, ignored);
    }
    dir_.clear();
    generated_.clear();
  }

  void TearDown() override { std::setlocale(LC_ALL, "C"); }

  // Compiles `source` with `charmap` into the private directory unless done already; returns
  // the locale's name, or an empty text when localedef could not build it.
  static std::string Generate(const std::string& source, const std::string& charmap) {
    const std::string name = source + "." + charmap;
    if (dir_.empty()) {
      return "";
    }
    if (generated_.count(name) == 0) {
      const std::string target = dir_ + "/" + name;
      std::vector<std::string> args = {"localedef", "-i", source, "-c", "-f", charmap, target};
      std::vector<char*> argv;
      for (auto& arg : args) {
        argv.push_back(arg.data());
      }
      argv.push_back(nullptr);
      pid_t pid = 0;
      if (::posix_spawnp(&pid, "localedef", nullptr, nullptr, argv.data(), environ) != 0) {
        return "";
      }
      int status = 0;
      ::waitpid(pid, &status, 0);
      // localedef -c can exit non-zero over mere warnings; what counts is the result.
      if (!fs::exists(target + "/LC_NUMERIC")) {
        return "";
      }
      generated_.insert(name);
    }
    return name;
  }

  static const std::string& Dir() { return dir_; }

 private:
  static inline std::string dir_;
  static inline std::set<std::string> generated_;
};

void ExpectSeparators(const TFormatSettings& settings, const std::string& decimal,
                      const std::string& thousands) {
  EXPECT_EQ(settings.DecimalSeparator, decimal);
  EXPECT_EQ(settings.ThousandSeparator, thousands);
}

#define GENERATE_OR_FAIL(var, source, charmap)                                 \
  const std::string var = Generate(source, charmap);                           \
  ASSERT_FALSE(var.empty()) << "localedef could not build " source "." charmap \
                            << " (needs the package 'locales' and a writable temp directory)"

TEST_F(LocaleSettingsTest, BuiltInLocalesHaveNoThousandsSeparator) {
  for (const char* locale : {"C", "POSIX", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    UserLocale user(locale, "");
    ExpectSeparators(ReadSystemFormatSettings(), ".", "");
  }
}

// A locale the system lacks leaves a C program in the C locale: no thousands separator.
TEST_F(LocaleSettingsTest, UnknownLocaleBehavesAsTheCLocale) {
  for (const char* locale : {"xx_NOWHERE.UTF-8", "bogus"}) {
    SCOPED_TRACE(locale);
    UserLocale user(locale, Dir());
    ExpectSeparators(ReadSystemFormatSettings(), ".", "");
  }
  // Named by LANG alone, with nothing more specific set.
  ScopedEnv all("LC_ALL", nullptr), numeric("LC_NUMERIC", nullptr), path("LOCPATH", nullptr);
  ScopedEnv lang("LANG", "xx_YY.UTF-8");
  ExpectSeparators(ReadSystemFormatSettings(), ".", "");
  EXPECT_EQ(plat::Format("%n", {1234567.5L}, ReadSystemFormatSettings()), "1234567.50");
}

TEST_F(LocaleSettingsTest, German) {
  GENERATE_OR_FAIL(locale, "de_DE", "UTF-8");
  UserLocale user(locale, Dir());
  ExpectSeparators(ReadSystemFormatSettings(), ",", ".");
}

TEST_F(LocaleSettingsTest, FrenchSeparatorIsKeptWhole) {
  GENERATE_OR_FAIL(locale, "fr_FR", "UTF-8");
  UserLocale user(locale, Dir());
  ExpectSeparators(ReadSystemFormatSettings(), ",", "\xE2\x80\xAF");  // U+202F
}

TEST_F(LocaleSettingsTest, SingleByteCodesetIsConvertedToUtf8) {
  // de_CH groups with U+2019, byte 0x92 in CP1252.
  GENERATE_OR_FAIL(locale, "de_CH", "CP1252");
  UserLocale user(locale, Dir());
  ExpectSeparators(ReadSystemFormatSettings(), ".", "\xE2\x80\x99");
}

// The GUI toolkit calls setlocale() at start-up; neither reading the settings nor formatting
// may follow the process locale.
TEST_F(LocaleSettingsTest, ProcessLocaleIsIgnored) {
  GENERATE_OR_FAIL(locale, "de_DE", "UTF-8");
  {
    UserLocale user(locale, Dir());
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
  }
  UserLocale user("C", Dir());
  ExpectSeparators(ReadSystemFormatSettings(), ".", "");
  const TFormatSettings english{".", ","};
  EXPECT_EQ(plat::Format("%n", {1234.5L}, english), "1,234.50");
  EXPECT_EQ(plat::FloatToStrF(123456789012.0L, plat::TFloatFormat::ffNumber, 11, 0, english),
            "1.2345678901E11");

  std::setlocale(LC_ALL, "C");
  UserLocale german(locale, Dir());
  ExpectSeparators(ReadSystemFormatSettings(), ",", ".");
}

TEST_F(LocaleSettingsTest, RefreshTakesTheCurrentSettings) {
  GENERATE_OR_FAIL(locale, "de_DE", "UTF-8");
  const TFormatSettings saved = plat::FormatSettings;
  {
    UserLocale user(locale, Dir());
    plat::RefreshFormatSettings();
  }
  ExpectSeparators(plat::FormatSettings, ",", ".");
  EXPECT_EQ(plat::Format("%n", {1234.5L}), "1.234,50");
  {
    UserLocale user("C", "");
    plat::RefreshFormatSettings();
  }
  EXPECT_EQ(plat::Format("%n", {1234.5L}), "1234.50");
  plat::FormatSettings = saved;
}

}  // namespace

#endif  // _WIN32
