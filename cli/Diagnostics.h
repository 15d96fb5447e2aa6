// The console runner's messages on standard error, in the form the GNU standards ask for:
// "tandrel-bench-cli: message".
#pragma once

#include <cstdio>
#include <string_view>

// Writes "tandrel-bench-cli: message\n" to `to`, with the message shown as MessageLine shows
// it (reports/TerminalText.h): a file name, an argument or a report's text quoted in it cannot
// drive the terminal, and a name of megabytes is cut.
void Diagnose(std::string_view message, std::FILE* to = stderr);

// The same for a message that is shown already and spans lines on purpose (a refused option
// and the line that points to --help): written as it is.
void DiagnoseShown(std::string_view message, std::FILE* to = stderr);
