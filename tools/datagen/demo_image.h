// The demo songs' pictures: an RGB picture in memory and a writer for
// uncompressed 24-bit BMP files, which the picture loader reads without any
// decoder. Kept apart from the skin pictures' canvas of the same namespace.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kvt::datagen::demo {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

struct Image {
  int w = 0, h = 0;
  std::vector<Rgb> px;  // row-major, top row first
  Image() = default;
  Image(int width, int height, Rgb fill = {}) : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
  bool In(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  Rgb& At(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
  const Rgb& At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
  void Set(int x, int y, Rgb c) {
    if (In(x, y)) At(x, y) = c;
  }
};

// Returns false when the file cannot be written or the picture is empty.
bool WriteBmp(const std::string& path, const Image& img);

}  // namespace kvt::datagen::demo

namespace kvt::datagen {
using demo::Image;
using demo::Rgb;
using demo::WriteBmp;
}  // namespace kvt::datagen
