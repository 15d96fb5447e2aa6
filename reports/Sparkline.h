// A trend in one line of text: one character per value, its height scaled between the
// smallest and the largest value.
#pragma once

#include <string>
#include <vector>

// With `blocks`, the eight block heights (U+2581 to U+2588); otherwise ASCII from '_' to '#',
// for terminals and fonts without them. Values that are not finite show as a space. All
// values equal show at middle height.
std::string Sparkline(const std::vector<long double>& values, bool blocks);
