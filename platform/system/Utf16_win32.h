// Conversions between the program's UTF-8 strings and the UTF-16 of the wide Windows API.
#pragma once

#include <string>

namespace plat {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);

}  // namespace plat
