#include "cli/Diagnostics.h"

#include <string>

#include "platform/system/ProgramFacts.h"
#include "reports/TerminalText.h"

void Diagnose(std::string_view message, std::FILE* to) {
  std::fputs(MessageLine(kCliProgramName, message).c_str(), to);
}

void DiagnoseShown(std::string_view message, std::FILE* to) {
  std::string line = kCliProgramName;
  line += ": ";
  line += message;
  line += '\n';
  std::fputs(line.c_str(), to);
}
