// Floating-point formatting shared by FloatToStrF and Format's "%n". Internal to the
// platform layer: callers outside it use SysUtils.h.
#pragma once

#include <string>

#include "platform/system/SysUtils.h"

namespace plat::detail {

// Fixed point with `decimals` decimals and the integer digits grouped in threes, with the
// same rounding as FloatToStrF and never the scientific form; "INF", "-INF" or "NAN" for
// values that are not finite.
std::string FormatFixedGrouped(long double value, int decimals, const TFormatSettings& settings);

}  // namespace plat::detail
