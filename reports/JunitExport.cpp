#include "reports/JunitExport.h"

#include <algorithm>
#include <cctype>

#include "reports/NumberText.h"
#include "reports/TerminalText.h"
#include "stats/WelchTest.h"

namespace {

enum class TOutcome { passed, failed, skipped };

TOutcome Outcome(const TWorkloadComparison& c, long double percent) {
  if (SlowerBeyond(c, percent)) {
    return TOutcome::failed;
  }
  return c.result.verdict == TVerdict::tooFewIterations ? TOutcome::skipped : TOutcome::passed;
}

std::string Attribute(const char* name, std::string_view value) {
  return std::string(" ") + name + "=\"" + XmlText(value) + "\"";
}

// Seconds as the common JUnit readers (and its schemas' xs:decimal) take them: no exponent.
std::string Seconds(long double seconds) {
  const std::string text = FixedNumber(seconds, 6);
  return text.empty() ? "0" : text;
}

// "pi" from "Pi(15000)": the label's name, lower case, as a class name.
std::string ClassName(const std::string& label) {
  std::string name = label.substr(0, label.find('('));
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return "tandrel." + name;
}

}  // namespace

std::string XmlText(std::string_view text) {
  const std::string valid = ValidUtf8(text);
  std::string escaped;
  for (std::size_t i = 0; i < valid.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(valid[i]);
    // U+FFFE and U+FFFF, which XML 1.0 leaves out of its characters: EF BF BE and EF BF BF.
    if (c == 0xEF && i + 2 < valid.size() && static_cast<unsigned char>(valid[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(valid[i + 2]) & 0xFE) == 0xBE) {
      i += 2;
      continue;
    }
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      case '\t':
        escaped += "&#9;";
        break;
      case '\n':
        escaped += "&#10;";
        break;
      case '\r':
        escaped += "&#13;";
        break;
      default:
        if (c >= 0x20) {
          escaped += static_cast<char>(c);
        }
        // Other C0 controls are not XML 1.0 characters, not even as references: dropped.
    }
  }
  return escaped;
}

std::string JunitXml(const TExportedMachine& machine, const TGateVerdicts& gate) {
  std::size_t failures = 0;
  std::size_t skipped = 0;
  long double total = 0.0L;
  std::string cases;
  for (const TWorkloadComparison& c : gate.comparisons) {
    const long double seconds = c.current.mean * static_cast<long double>(c.current.count);
    total += seconds;
    const std::string verdict = VerdictLine(c, true);
    cases += "    <testcase" + Attribute("name", c.label) +
             Attribute("classname", ClassName(c.label)) + Attribute("time", Seconds(seconds)) +
             ">\n";
    switch (Outcome(c, gate.percent)) {
      case TOutcome::failed:
        ++failures;
        cases += "      <failure" + Attribute("message", verdict) + Attribute("type", "slower") +
                 ">" +
                 XmlText("slower than the baseline by more than " + PlainNumber(gate.percent) +
                         " %: " + verdict) +
                 "</failure>\n";
        break;
      case TOutcome::skipped:
        ++skipped;
        cases += "      <skipped" + Attribute("message", verdict) + "/>\n";
        break;
      case TOutcome::passed:
        cases += "      <system-out>" + XmlText(verdict) + "</system-out>\n";
        break;
    }
    cases += "    </testcase>\n";
  }
  const std::string counts =
      Attribute("tests", std::to_string(gate.comparisons.size())) +
      Attribute("failures", std::to_string(failures)) + Attribute("errors", "0") +
      Attribute("skipped", std::to_string(skipped)) + Attribute("time", Seconds(total));
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml += "<testsuites" + Attribute("name", "tandrel-bench-cli --fail-if-slower") + counts + ">\n";
  xml += "  <testsuite" +
         Attribute("name", "slower than the baseline '" + gate.baselinePath + "'") + counts +
         Attribute("hostname", machine.hostName) + ">\n";
  xml += "    <properties>\n";
  const std::pair<const char*, std::string> properties[] = {
      {"baseline", gate.baselinePath},
      {"fail-if-slower-percent", PlainNumber(gate.percent)},
      {"version", machine.version},
      {"processor", machine.processor},
      {"logical-processors", std::to_string(machine.logicalProcessors)}};
  for (const auto& [name, value] : properties) {
    xml += "      <property" + Attribute("name", name) + Attribute("value", value) + "/>\n";
  }
  xml += "    </properties>\n" + cases + "  </testsuite>\n</testsuites>\n";
  return xml;
}
