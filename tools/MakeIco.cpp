// Packs PNG images of the program's icon, rendered from desktop/tandrel-threads.svg at build
// time, into a Windows .ico file. Built and run on the build machine while cross-building for
// Windows. Each image goes in as PNG data, which every Windows since Vista reads at any size,
// so the .ico holds exactly the pixels the installed Linux icons hold.
// Usage: make-ico OUTPUT.ico IMAGE.png...
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

void Put16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xffff);
  Put16(out, value >> 16);
}

std::uint32_t BigEndian32(const std::vector<std::uint8_t>& data, std::size_t at) {
  return static_cast<std::uint32_t>(data[at]) << 24 |
         static_cast<std::uint32_t>(data[at + 1]) << 16 |
         static_cast<std::uint32_t>(data[at + 2]) << 8 | data[at + 3];
}

struct Image {
  std::vector<std::uint8_t> png;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A PNG file's bytes and its size from the IHDR chunk, which always comes first.
bool ReadPng(const char* path, Image& image) {
  std::ifstream in(path, std::ios::binary);
  image.png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (image.png.size() < 24 ||
      !std::equal(std::begin(kSignature), std::end(kSignature), image.png.begin()) ||
      BigEndian32(image.png, 12) != 0x49484452 /* "IHDR" */) {
    return false;
  }
  image.width = BigEndian32(image.png, 16);
  image.height = BigEndian32(image.png, 20);
  return image.width >= 1 && image.width <= 256 && image.height >= 1 && image.height <= 256;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make-ico OUTPUT.ico IMAGE.png...\n");
    return 2;
  }
  std::vector<Image> images(static_cast<std::size_t>(argc - 2));
  for (int i = 2; i < argc; ++i) {
    if (!ReadPng(argv[i], images[static_cast<std::size_t>(i - 2)])) {
      std::fprintf(stderr, "make-ico: %s: not a PNG image of at most 256 x 256\n", argv[i]);
      return 1;
    }
  }
  std::vector<std::uint8_t> file;
  Put16(file, 0);  // reserved
  Put16(file, 1);  // an icon
  Put16(file, static_cast<unsigned>(images.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (const Image& image : images) {
    file.push_back(static_cast<std::uint8_t>(image.width));  // 256 is written as 0
    file.push_back(static_cast<std::uint8_t>(image.height));
    file.push_back(0);  // no palette
    file.push_back(0);  // reserved
    Put16(file, 1);     // planes
    Put16(file, 32);    // bits per pixel
    Put32(file, static_cast<std::uint32_t>(image.png.size()));
    Put32(file, offset);
    offset += static_cast<std::uint32_t>(image.png.size());
  }
  for (const Image& image : images) {
    file.insert(file.end(), image.png.begin(), image.png.end());
  }
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "make-ico: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
