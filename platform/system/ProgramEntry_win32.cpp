// Windows: the command line arrives as UTF-16 (`wmain`, linked with -municode). Through `main`
// it would arrive in the ANSI code page, where every character outside that page is already a
// '?' and a name such as "résumé.json" is no longer UTF-8.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/system/ProgramEntry.h"
#include "platform/system/Utf16_win32.h"

namespace {

// A console window of the program's own: the user started it from Explorer by double-click,
// and the window would close with the results the moment the program ends. Started from a
// command prompt, the console lists the shell too.
// Output captured by a script is never waited on: only results shown in the console are.
bool OwnsItsConsoleAlone() {
  DWORD processes[2];
  DWORD mode = 0;
  return GetConsoleProcessList(processes, 2) == 1 &&
         GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

void WaitForEnter() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (input == nullptr || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) {
    return;  // no keyboard to wait for
  }
  const wchar_t prompt[] = L"\r\nPress Enter to close this window.";
  DWORD written = 0;
  WriteConsoleW(GetStdHandle(STD_ERROR_HANDLE), prompt, sizeof prompt / sizeof prompt[0] - 1,
                &written, nullptr);
  FlushConsoleInputBuffer(input);
  SetConsoleMode(input, ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT);
  wchar_t line[64];
  DWORD read = 0;
  ReadConsoleW(input, line, 64, &read, nullptr);
}

}  // namespace

// C linkage: the C runtime's start-up code calls it by this name.
extern "C" int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    std::string argument = plat::Narrow(argv[i]);
    // What every Windows program answers with its help. No file can be named "/?" here.
    if (argument == "/?") {
      argument = "--help";
    }
    arguments.push_back(std::move(argument));
  }
  const int status = ProgramMain(arguments);
  if (OwnsItsConsoleAlone()) {
    std::fflush(stdout);
    std::fflush(stderr);
    WaitForEnter();
  }
  return status;
}
