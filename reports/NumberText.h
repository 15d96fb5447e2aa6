// Numbers as text for reports, exports and warnings: a point for the decimal separator and no
// grouping, whatever the user's regional settings, so that every reader parses them the same
// way.
#pragma once

#include <string>

// A value as the shortest text that reads back as the same double; empty for no number.
std::string PlainNumber(long double value);
// A value with a fixed number of decimals, for people; empty for no number.
std::string FixedNumber(long double value, int decimals);
