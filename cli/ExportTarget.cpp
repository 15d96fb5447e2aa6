#include "cli/ExportTarget.h"

#include "cli/Diagnostics.h"
#include "platform/system/SafeFile.h"
#include "platform/system/StandardOutput.h"
#include "reports/TerminalText.h"

bool WriteWholeFile(const std::string& path, std::string_view text, std::FILE* err) {
  plat::TSafeFile file(path);
  if (file.Open() && file.Write(text) && file.Commit()) {
    return true;
  }
  Diagnose("cannot write '" + path + "': " + file.Error(), err);
  return false;
}

std::string ForStandardOutput(const std::string& document) {
  return plat::StandardOutputIsTerminal() ? ShowableLines(document) : document;
}
