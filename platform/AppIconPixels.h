// The program's icon as pixels: a stopwatch face over two threads, one hand for each worker.
// The one drawing of the icon: the Qt window's icon and the Windows .ico are both made from it.
#pragma once

#include <cstdint>
#include <vector>

namespace plat {

// Non-premultiplied RGBA, `size` rows of `size` pixels from the top left, 4 bytes per pixel.
std::vector<std::uint8_t> AppIconPixels(int size);

// The sizes a desktop asks for.
inline constexpr int kAppIconSizes[] = {16, 24, 32, 48, 64, 128};

}  // namespace plat
