// A small raster for the data generator: 0xRRGGBB pixels, smooth shapes
// drawn by coverage, and 24-bit BMP output. Black (0) is the transparent
// key of every skin picture, so shapes meant to be solid never use it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/datagen/bmp_writer.h"

namespace kvt::datagen {

constexpr uint32_t Rgb(int r, int g, int b) {
  auto c = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  return (c(r) << 16) | (c(g) << 8) | c(b);
}
inline int R(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
inline int G(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int B(uint32_t c) { return static_cast<int>(c & 0xFF); }
// Mix (a to b by t) comes with the bitmap writer.
uint32_t Scale(uint32_t c, double k);
// A colour from hue (0..1), saturation and value.
uint32_t Hsv(double h, double s, double v);

// Colour of a shape at a point (pixel centre coordinates).
using Paint = std::function<uint32_t(double x, double y)>;
inline Paint Solid(uint32_t c) {
  return [c](double, double) { return c; };
}
// Vertical gradient from top colour at y0 to bottom colour at y1.
Paint VGradient(uint32_t top, uint32_t bottom, double y0, double y1);

struct Image {
  int w = 0, h = 0;
  std::vector<uint32_t> px;

  Image() = default;
  Image(int width, int height, uint32_t fill = 0);
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  uint32_t Get(int x, int y) const { return Inside(x, y) ? px[static_cast<size_t>(y) * w + x] : 0; }
  void Set(int x, int y, uint32_t c) {
    if (Inside(x, y)) px[static_cast<size_t>(y) * w + x] = c;
  }
  // Paints c over the pixel with coverage a (0..1).
  void Blend(int x, int y, uint32_t c, double a);
  // Adds c x a to the pixel, saturating (light).
  void Add(int x, int y, uint32_t c, double a);
  void Fill(int x, int y, int width, int height, uint32_t c);
  void FillPaint(int x, int y, int width, int height, const Paint& p);
  // Copies src (all of it, or its rectangle) to (x, y).
  void Paste(const Image& src, int x, int y);
  void PasteRect(const Image& src, int sx, int sy, int width, int height, int x, int y);
  // Paste that skips src's black pixels.
  void PasteKeyed(const Image& src, int x, int y);
  Image Crop(int x, int y, int width, int height) const;
  Image MirrorX() const;
  // Every pure black pixel of the rectangle becomes the darkest grey, so
  // that an opaque area stays opaque under the black key.
  void Solidify(int x, int y, int width, int height);
};

// Shapes, antialiased by coverage. add = true lights the pixels additively.
void FillRoundRect(Image& img, double x, double y, double w, double h, double r, const Paint& p, double alpha = 1,
                   bool add = false);
void StrokeRoundRect(Image& img, double x, double y, double w, double h, double r, double thick, const Paint& p,
                     double alpha = 1);
void FillCircle(Image& img, double cx, double cy, double r, const Paint& p, double alpha = 1, bool add = false);
void StrokeCircle(Image& img, double cx, double cy, double r, double thick, const Paint& p, double alpha = 1,
                  bool add = false);
// A line with round ends.
void Capsule(Image& img, double ax, double ay, double bx, double by, double thick, const Paint& p, double alpha = 1,
             bool add = false);
// Soft round light: alpha falls off from the centre.
void Glow(Image& img, double cx, double cy, double r, uint32_t c, double strength);

// Writes the picture as an uncompressed 24-bit bitmap; false on failure.
inline bool WriteBmp24(const std::string& path, const Image& img) {
  return WriteBmp24(path, img.w, img.h, img.px.data(), img.w);
}

}  // namespace kvt::datagen
