#pragma once

#include <cstddef>
#include <string>

// Reports from outside may carry texts of any length: a host name of 50 MB is valid JSON. The
// parser builds each string whole, and every copy of it after that costs as much again, while
// no table, chart or page shows more than a line of it. Shortening the document's long
// strings before it is parsed keeps the memory of reading a report to about the size of its
// file, and the output to what is shown.
//
// Cuts every string literal of `json` (member names too) whose content is longer than
// `longestBytes` to at most that many bytes of its content followed by "…" (U+2026),
// in place. A cut never splits a character, an escape or a surrogate pair, so valid JSON stays
// valid and its other values are unchanged. Text that is not JSON is left for the parser to
// refuse, though a parser's position in it may then be off by what was cut before it.
void CutLongJsonStrings(std::string& json, std::size_t longestBytes);
