// Writing the generated pictures: 24-bit bitmaps, and a small canvas to
// draw them on (fills, gradients, rounded panels, text, blending).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace kvt::datagen {

// A bottom-up 24-bit BMP of width x height 0xRRGGBB pixels, stride pixels
// apart from row to row. False when the file cannot be written.
bool WriteBmp24(const std::string& path, int32_t width, int32_t height, const uint32_t* xrgb, int32_t stride);

class Canvas {
 public:
  Canvas(int32_t width, int32_t height, uint32_t fill = 0);
  int32_t Width() const { return w_; }
  int32_t Height() const { return h_; }
  uint32_t Get(int32_t x, int32_t y) const;
  void Set(int32_t x, int32_t y, uint32_t rgb);
  // rgb over what is there with alpha 0..255 (clipped to the canvas).
  void Blend(int32_t x, int32_t y, uint32_t rgb, int32_t alpha);
  void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t rgb, int32_t alpha = 255);
  // Colour from top to bottom (or left to right).
  void VGradient(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t top, uint32_t bottom, int32_t alpha = 255);
  void HGradient(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t left, uint32_t right, int32_t alpha = 255);
  // A rounded rectangle, anti-aliased at the corners; fill top to bottom.
  void RoundRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t radius, uint32_t top, uint32_t bottom,
                 int32_t alpha = 255);
  void RoundFrame(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t radius, uint32_t rgb, int32_t alpha = 255);
  // A filled disc, anti-aliased.
  void Disc(double cx, double cy, double r, uint32_t rgb, int32_t alpha = 255);
  // Text in a Japanese-capable face; align 0 left, 1 centre, 2 right of x.
  // Returns the width drawn (0 without fonts).
  int32_t Text(int32_t x, int32_t y, const std::string& utf8, uint32_t rgb, float points, bool bold = false,
               int align = 0, const char* face = "Sans");
  // Text centred in a box, both ways.
  void TextInBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const std::string& utf8, uint32_t rgb, float points,
                 bool bold = true, const char* face = "Sans");
  bool Save(const std::string& path) const;

 private:
  int32_t w_, h_;
  std::vector<uint32_t> px_;
};

uint32_t Mix(uint32_t a, uint32_t b, double t);

}  // namespace kvt::datagen
