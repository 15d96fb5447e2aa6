// The console program's entry point. Each system's file defines the real `main` (`wmain` on
// Windows), turns the command line into UTF-8 arguments and calls ProgramMain, which the
// program defines.
#pragma once

#include <string>
#include <vector>

// The program's own start: `arguments` are UTF-8, without the program's name.
int ProgramMain(const std::vector<std::string>& arguments);
