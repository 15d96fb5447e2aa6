// Writes the program's icon as a Windows .ico file, from the same drawing as the Qt window's
// icon. Built and run on the build machine while cross-building for Windows.
// Usage: make-ico OUTPUT.ico
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/AppIconPixels.h"

namespace {

// The sizes a Windows icon carries as plain bitmaps (no PNG entries needed up to 64).
constexpr int kIcoSizes[] = {16, 24, 32, 48, 64};

void Put16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xffff);
  Put16(out, value >> 16);
}

// One image: a BITMAPINFOHEADER, BGRA rows from the bottom up, and the 1-bit AND mask that
// older programs read instead of the alpha channel.
std::vector<std::uint8_t> IconImage(int size) {
  const std::vector<std::uint8_t> rgba = plat::AppIconPixels(size);
  const int maskStride = (size + 31) / 32 * 4;
  std::vector<std::uint8_t> out;
  Put32(out, 40);        // header size
  Put32(out, size);      // width
  Put32(out, 2 * size);  // height of colour and mask together
  Put16(out, 1);         // planes
  Put16(out, 32);        // bits per pixel
  Put32(out, 0);         // BI_RGB
  Put32(out, static_cast<std::uint32_t>(size * size * 4 + maskStride * size));
  for (int i = 0; i < 4; ++i) {
    Put32(out, 0);  // resolution and palette: unused
  }
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      out.insert(out.end(), {p[2], p[1], p[0], p[3]});
    }
  }
  for (int y = size - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(maskStride), 0);
    for (int x = 0; x < size; ++x) {
      if (rgba[(static_cast<std::size_t>(y) * size + x) * 4 + 3] == 0) {
        row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-ico OUTPUT.ico\n");
    return 2;
  }
  std::vector<std::vector<std::uint8_t>> images;
  for (const int size : kIcoSizes) {
    images.push_back(IconImage(size));
  }
  std::vector<std::uint8_t> file;
  Put16(file, 0);  // reserved
  Put16(file, 1);  // an icon
  Put16(file, static_cast<unsigned>(images.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int size = kIcoSizes[i];
    file.push_back(static_cast<std::uint8_t>(size));  // 0 would mean 256
    file.push_back(static_cast<std::uint8_t>(size));
    file.push_back(0);  // no palette
    file.push_back(0);
    Put16(file, 1);   // planes
    Put16(file, 32);  // bits per pixel
    Put32(file, static_cast<std::uint32_t>(images[i].size()));
    Put32(file, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const auto& image : images) {
    file.insert(file.end(), image.begin(), image.end());
  }
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) {
    std::fprintf(stderr, "make-ico: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
