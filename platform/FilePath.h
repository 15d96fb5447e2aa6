// Files named by the program's UTF-8 paths. On Windows the narrow C library calls read a name
// in the ANSI code page, so "résumé.json" or "測試.json" would name another file or none: every
// file the program opens by a name the user gave goes through here.
#pragma once

#include <cstdio>
#include <string>

namespace plat {

// std::fopen for a UTF-8 path: the same modes, null with errno set on failure.
std::FILE* OpenFile(const std::string& utf8Path, const char* mode);

}  // namespace plat
