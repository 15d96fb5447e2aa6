#include "platform/AppIconPixels.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

struct Colour {
  int r, g, b;
};

struct Point {
  double x, y;
};

// The drawing is laid out on a 32 x 32 grid and scaled to the size asked for.
constexpr double kGrid = 32.0;
// Samples per pixel along each axis: smooth edges with no drawing library at all.
constexpr int kSamples = 4;

constexpr Colour kCrown{0x40, 0x40, 0x48};
constexpr Colour kRim{0x1f, 0x5f, 0xbf};
constexpr Colour kFace{0xf4, 0xf6, 0xfa};
constexpr Colour kPiHand{0xd0, 0x30, 0x30};
constexpr Colour kFibHand{0x20, 0x90, 0x40};

bool InRoundedRect(Point p, double left, double top, double width, double height, double radius) {
  const double cx = std::clamp(p.x, left + radius, left + width - radius);
  const double cy = std::clamp(p.y, top + radius, top + height - radius);
  if (p.x < left || p.x > left + width || p.y < top || p.y > top + height) {
    return false;
  }
  return std::hypot(p.x - cx, p.y - cy) <= radius;
}

bool InCircle(Point p, Point centre, double radius) {
  return std::hypot(p.x - centre.x, p.y - centre.y) <= radius;
}

// A stroke of `width` with round ends from `a` to `b`.
bool InStroke(Point p, Point a, Point b, double width) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double t =
      std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)) <= width / 2;
}

// The colour on top at `p`, painted in order: crown and button, face, the two hands, the hub.
const Colour* ColourAt(Point p) {
  const Point centre{16, 19};
  const Colour* top = nullptr;
  if (InRoundedRect(p, 13, 1, 6, 4, 1) || InRoundedRect(p, 15, 4, 2, 3, 0)) {
    top = &kCrown;
  }
  if (InCircle(p, centre, 13)) {
    top = &kRim;
  }
  if (InCircle(p, centre, 10)) {
    top = &kFace;
  }
  if (InStroke(p, centre, {16, 11}, 2.2)) {
    top = &kPiHand;
  }
  if (InStroke(p, centre, {22.5, 22.5}, 2.2)) {
    top = &kFibHand;
  }
  if (InCircle(p, centre, 1.6)) {
    top = &kCrown;
  }
  return top;
}

}  // namespace

std::vector<std::uint8_t> AppIconPixels(int size) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4, 0);
  const double scale = kGrid / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int covered = 0;
      int r = 0, g = 0, b = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const Point p{(x + (sx + 0.5) / kSamples) * scale, (y + (sy + 0.5) / kSamples) * scale};
          if (const Colour* colour = ColourAt(p)) {
            ++covered;
            r += colour->r;
            g += colour->g;
            b += colour->b;
          }
        }
      }
      if (covered == 0) {
        continue;
      }
      std::uint8_t* pixel = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
      pixel[0] = static_cast<std::uint8_t>(r / covered);
      pixel[1] = static_cast<std::uint8_t>(g / covered);
      pixel[2] = static_cast<std::uint8_t>(b / covered);
      pixel[3] = static_cast<std::uint8_t>(covered * 255 / (kSamples * kSamples));
    }
  }
  return pixels;
}

}  // namespace plat
