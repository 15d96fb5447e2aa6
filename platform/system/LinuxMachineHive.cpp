// Builds the machine hive of a Linux system from cpuinfo, os-release, the kernel release and
// cpufreq's nominal clock.
#include "platform/system/LinuxMachineHive.h"

#include <cstdint>
#include <map>
#include <string_view>

namespace plat {

namespace {

using TFields = std::map<std::string, std::string, std::less<>>;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

template <class LineFn>
void ForEachLine(std::string_view text, LineFn onLine) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (!onLine(text.substr(0, end))) {
      return;
    }
    if (end == std::string_view::npos) {
      return;
    }
    text.remove_prefix(end + 1);
  }
}

// The "key<tabs>: value" lines of the first processor, which end at the first blank line.
TFields FirstProcessorBlock(std::string_view cpuinfo) {
  TFields fields;
  ForEachLine(cpuinfo, [&fields](std::string_view line) {
    if (Trim(line).empty()) {
      return fields.empty();  // blank lines before the first block are skipped
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      return true;
    }
    std::string_view value = line.substr(colon + 1);
    // The kernel writes "key\t: value"; anything after that one blank belongs to the value
    // (a processor name may start with blanks of its own).
    if (!value.empty() && value.front() == ' ') {
      value.remove_prefix(1);
    }
    fields.try_emplace(std::string(Trim(line.substr(0, colon))), value);
    return true;
  });
  return fields;
}

const std::string* Field(const TFields& fields, std::string_view key) {
  const auto found = fields.find(key);
  return found == fields.end() ? nullptr : &found->second;
}

// Plain decimal digits, without sign or locale, small enough to stay exact.
std::optional<std::uint64_t> ParseDecimal(std::string_view text) {
  text = Trim(text);
  if (text.empty() || text.size() > 18) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

// "2394.567" -> 2395: rounded to nearest, halves up, without going through floating point.
std::optional<std::uint64_t> ParseRoundedDecimal(std::string_view text) {
  text = Trim(text);
  const std::size_t point = text.find('.');
  const std::optional<std::uint64_t> whole = ParseDecimal(text.substr(0, point));
  if (!whole || point == std::string_view::npos) {
    return whole;
  }
  const std::string_view fraction = text.substr(point + 1);
  if (!fraction.empty() && !ParseDecimal(fraction)) {
    return std::nullopt;
  }
  return *whole + ((!fraction.empty() && fraction.front() >= '5') ? 1 : 0);
}

// The report reads "~Mhz" as a signed 32-bit Integer, as Windows programs read the DWORD; a
// figure past INT32_MAX would read as a negative clock, so it counts as no reading at all.
std::optional<std::uint32_t> PositiveMHz(std::optional<std::uint64_t> mhz) {
  if (!mhz || *mhz == 0 || *mhz > INT32_MAX) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(*mhz);
}

std::optional<std::uint32_t> KHzToMHz(const std::optional<std::string>& khzText) {
  if (!khzText) {
    return std::nullopt;
  }
  const std::optional<std::uint64_t> khz = ParseDecimal(*khzText);
  return khz ? PositiveMHz((*khz + 500) / 1000) : std::nullopt;
}

// The nominal clock where cpufreq knows it. cpuinfo_max_freq comes next: on many ARM boards it
// is the rated clock, though on x86 drivers it may include boost. "cpu MHz" is the current
// clock at the time of reading and only a last resort (in a virtual machine it is the host's).
std::optional<std::uint32_t> NominalMHz(const TLinuxMachineFacts& facts, const TFields& cpu) {
  if (const auto mhz = KHzToMHz(facts.BaseFrequency)) {
    return mhz;
  }
  if (const auto mhz = KHzToMHz(facts.AmdPstateNominalFrequency)) {
    return mhz;
  }
  if (const auto mhz = KHzToMHz(facts.MaxFrequency)) {
    return mhz;
  }
  if (const std::string* current = Field(cpu, "cpu MHz")) {
    return PositiveMHz(ParseRoundedDecimal(*current));
  }
  return std::nullopt;
}

std::optional<std::string> X86Identifier(const TFields& cpu) {
  const std::string* family = Field(cpu, "cpu family");
  const std::string* model = Field(cpu, "model");
  const std::string* stepping = Field(cpu, "stepping");
  if (family == nullptr || model == nullptr || stepping == nullptr) {
    return std::nullopt;
  }
  const auto f = ParseDecimal(*family);
  const auto m = ParseDecimal(*model);
  const auto s = ParseDecimal(*stepping);
  if (!f || !m || !s) {
    return std::nullopt;
  }
  const std::string* vendor = Field(cpu, "vendor_id");
  const bool intel = vendor != nullptr && Trim(*vendor) == "GenuineIntel";
  return std::string(intel ? "Intel64" : "AMD64") + " Family " + std::to_string(*f) + " Model " +
         std::to_string(*m) + " Stepping " + std::to_string(*s);
}

// "0xd0c" as the arm64 kernel writes the main ID register's codes.
std::optional<std::uint32_t> ParseHexCode(std::string_view text) {
  text = Trim(text);
  if (text.size() < 3 || text.size() > 10 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  for (const char c : text.substr(2)) {
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
  }
  return value;
}

// The makers of AArch64 cores, by the implementer code of the main ID register.
struct TArmImplementer {
  std::uint32_t code;
  const char* name;
};
constexpr TArmImplementer kArmImplementers[] = {
    {0x41, "ARM"},       {0x42, "Broadcom"}, {0x43, "Cavium"},    {0x46, "Fujitsu"},
    {0x48, "HiSilicon"}, {0x4e, "NVIDIA"},   {0x50, "APM"},       {0x51, "Qualcomm"},
    {0x53, "Samsung"},   {0x61, "Apple"},    {0x6d, "Microsoft"}, {0xc0, "Ampere"},
};

// Common cores by implementer and part code. Other makers license Arm's designs under Arm's
// implementer code (Ampere Altra and AWS Graviton 2 are Neoverse N1 cores, 0x41 0xd0c).
struct TArmCore {
  std::uint32_t implementer, part;
  const char* name;
};
constexpr TArmCore kArmCores[] = {
    {0x41, 0xd03, "Cortex-A53"},
    {0x41, 0xd04, "Cortex-A35"},
    {0x41, 0xd05, "Cortex-A55"},
    {0x41, 0xd07, "Cortex-A57"},
    {0x41, 0xd08, "Cortex-A72"},
    {0x41, 0xd09, "Cortex-A73"},
    {0x41, 0xd0a, "Cortex-A75"},
    {0x41, 0xd0b, "Cortex-A76"},
    {0x41, 0xd0c, "Neoverse N1"},
    {0x41, 0xd0d, "Cortex-A77"},
    {0x41, 0xd40, "Neoverse V1"},
    {0x41, 0xd41, "Cortex-A78"},
    {0x41, 0xd44, "Cortex-X1"},
    {0x41, 0xd46, "Cortex-A510"},
    {0x41, 0xd47, "Cortex-A710"},
    {0x41, 0xd48, "Cortex-X2"},
    {0x41, 0xd49, "Neoverse N2"},
    {0x41, 0xd4b, "Cortex-A78C"},
    {0x41, 0xd4d, "Cortex-A715"},
    {0x41, 0xd4e, "Cortex-X3"},
    {0x41, 0xd4f, "Neoverse V2"},
    {0x41, 0xd80, "Cortex-A520"},
    {0x41, 0xd81, "Cortex-A720"},
    {0x41, 0xd82, "Cortex-X4"},
    {0x41, 0xd84, "Neoverse V3"},
    {0x46, 0x001, "A64FX"},
    {0x48, 0xd01, "TaiShan v110"},
    {0x4e, 0x004, "Carmel"},
    {0x51, 0x001, "Oryon"},
    {0x51, 0x800, "Kryo 2XX Gold"},
    {0x51, 0x801, "Kryo 2XX Silver"},
    {0x51, 0x803, "Kryo 3XX Silver"},
    {0x51, 0x804, "Kryo 4XX Gold"},
    {0x51, 0x805, "Kryo 4XX Silver"},
    {0x51, 0xc00, "Falkor"},
    {0x61, 0x022, "M1 Icestorm"},
    {0x61, 0x023, "M1 Firestorm"},
    {0x61, 0x024, "M1 Pro Icestorm"},
    {0x61, 0x025, "M1 Pro Firestorm"},
    {0x61, 0x028, "M1 Max Icestorm"},
    {0x61, 0x029, "M1 Max Firestorm"},
    {0x61, 0x032, "M2 Blizzard"},
    {0x61, 0x033, "M2 Avalanche"},
    {0xc0, 0xac3, "Ampere-1"},
    {0xc0, 0xac4, "Ampere-1a"},
};

const char* ArmImplementerName(std::optional<std::uint32_t> code) {
  for (const TArmImplementer& known : kArmImplementers) {
    if (code == known.code) {
      return known.name;
    }
  }
  return nullptr;
}

// The maker for "VendorIdentifier": its name, or the implementer code as the kernel wrote it.
std::optional<std::string> ArmVendor(const TFields& cpu) {
  const std::string* implementer = Field(cpu, "CPU implementer");
  if (implementer == nullptr) {
    return std::nullopt;
  }
  const char* name = ArmImplementerName(ParseHexCode(*implementer));
  return name != nullptr ? std::string(name) : std::string(Trim(*implementer));
}

// The core for "ProcessorNameString": "ARM Cortex-A72", "Apple M1 Firestorm"; a core not in the
// table keeps its codes as the kernel wrote them ("Qualcomm part 0x802", "implementer 0x99 part
// 0x123").
std::optional<std::string> ArmProcessorName(const TFields& cpu) {
  const std::string* implementer = Field(cpu, "CPU implementer");
  const std::string* part = Field(cpu, "CPU part");
  if (implementer == nullptr || part == nullptr) {
    return std::nullopt;
  }
  const std::optional<std::uint32_t> implementerCode = ParseHexCode(*implementer);
  const std::optional<std::uint32_t> partCode = ParseHexCode(*part);
  const char* maker = ArmImplementerName(implementerCode);
  for (const TArmCore& core : kArmCores) {
    if (implementerCode == core.implementer && partCode == core.part) {
      return std::string(maker) + " " + core.name;
    }
  }
  const std::string partText = "part " + std::string(Trim(*part));
  if (maker != nullptr) {
    return std::string(maker) + " " + partText;
  }
  return "implementer " + std::string(Trim(*implementer)) + " " + partText;
}

std::optional<std::string> ArmIdentifier(const TFields& cpu) {
  if (Field(cpu, "CPU implementer") == nullptr || Field(cpu, "CPU part") == nullptr) {
    return std::nullopt;
  }
  std::string id = "ARM";
  const std::pair<const char*, const char*> parts[] = {
      {"CPU implementer", " Implementer "},
      {"CPU architecture", " Architecture "},
      {"CPU part", " Part "},
      {"CPU variant", " Variant "},
      {"CPU revision", " Revision "},
  };
  for (const auto& [key, label] : parts) {
    if (const std::string* value = Field(cpu, key)) {
      id += label;
      id += Trim(*value);
    }
  }
  return id;
}

// One os-release value: shell-style single or double quotes and backslash escapes; an
// unquoted blank ends the value.
std::string Unquote(std::string_view text) {
  std::string out;
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool hasNext = i + 1 < text.size();
    if (quote == '\'') {
      if (c == '\'') {
        quote = 0;
      } else {
        out += c;
      }
    } else if (quote == '"') {
      const std::string_view escapable = "$`\"\\";
      if (c == '"') {
        quote = 0;
      } else if (c == '\\' && hasNext && escapable.find(text[i + 1]) != std::string_view::npos) {
        out += text[++i];
      } else {
        out += c;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '\\') {
      if (hasNext) {
        out += text[++i];
      }
    } else if (IsBlank(c)) {
      break;
    } else {
      out += c;
    }
  }
  return out;
}

TFields ParseOsRelease(std::string_view text) {
  TFields fields;
  ForEachLine(text, [&fields](std::string_view line) {
    while (!line.empty() && IsBlank(line.front())) {
      line.remove_prefix(1);
    }
    const std::size_t equals = line.find('=');
    if (line.empty() || line.front() == '#' || equals == std::string_view::npos) {
      return true;
    }
    // A later assignment wins, as when the file is sourced by a shell.
    fields[std::string(Trim(line.substr(0, equals)))] = Unquote(line.substr(equals + 1));
    return true;
  });
  return fields;
}

}  // namespace

TMemoryRegistry BuildLinuxMachineHive(const TLinuxMachineFacts& facts) {
  TMemoryRegistry hive;
  hive.AddKey(HKEY_LOCAL_MACHINE, kCentralProcessorKey);
  hive.AddKey(HKEY_LOCAL_MACHINE, kCurrentVersionKey);

  auto setText = [&hive](const char* key, const char* name, const std::string* text) {
    if (text != nullptr) {
      hive.SetValue(HKEY_LOCAL_MACHINE, key, name, TRegValue::String(*text));
    }
  };

  const TFields cpu = FirstProcessorBlock(facts.CpuInfo);
  // The arm64 kernel writes neither "model name" nor "vendor_id": there the main ID register's
  // codes, which it does write, name the core and its maker.
  const std::optional<std::string> armName = ArmProcessorName(cpu);
  const std::optional<std::string> armVendor = ArmVendor(cpu);
  const std::string* name = Field(cpu, "model name");
  const std::string* vendor = Field(cpu, "vendor_id");
  setText(kCentralProcessorKey, "ProcessorNameString",
          name != nullptr ? name : (armName ? &*armName : nullptr));
  setText(kCentralProcessorKey, "VendorIdentifier",
          vendor != nullptr ? vendor : (armVendor ? &*armVendor : nullptr));
  std::optional<std::string> identifier = X86Identifier(cpu);
  if (!identifier) {
    identifier = ArmIdentifier(cpu);
  }
  setText(kCentralProcessorKey, "Identifier", identifier ? &*identifier : nullptr);
  hive.SetValue(HKEY_LOCAL_MACHINE, kCentralProcessorKey, "~Mhz",
                TRegValue::Dword(NominalMHz(facts, cpu).value_or(0)));

  const TFields os = ParseOsRelease(facts.OsRelease);
  setText(kCurrentVersionKey, "ProductName", Field(os, "PRETTY_NAME"));
  setText(kCurrentVersionKey, "CurrentVersion", Field(os, "VERSION_ID"));
  if (!facts.KernelRelease.empty()) {
    setText(kCurrentVersionKey, "CurrentBuildNumber", &facts.KernelRelease);
  }
  return hive;
}

}  // namespace plat
