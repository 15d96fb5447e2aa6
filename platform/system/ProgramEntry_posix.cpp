#include "platform/system/ProgramEntry.h"

// The arguments are the bytes the user typed, in the locale's encoding: UTF-8 on every
// system this builds for.
int main(int argc, char** argv) {
  return ProgramMain(std::vector<std::string>(argv + 1, argv + argc));
}
