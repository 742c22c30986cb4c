// The lettering of the generated pictures: a 5 x 7 pixel font for ASCII
// (with descenders), bold 6 x 9 pixel digits, and a stroke font for large
// lettering drawn smooth at any size.
#pragma once
#include <cstdint>
#include <string>

#include "tools/datagen/image.h"

namespace kvt::datagen {

// Rows of the pixel glyph of c (33..126): up to 9 strings of 5 characters,
// 'X' set; empty for other codes.
const char* const* PixelGlyph(int c);
// Draws text in the pixel font, 6 pixels per character, with an optional
// shadow one pixel down and right (0 for none).
void PixelText(Image& img, int x, int y, const std::string& text, uint32_t colour, uint32_t shadow = 0,
               int advance = 6);
int PixelTextWidth(const std::string& text, int advance = 6);

// Rows of the 6 x 9 bold digit of k = 0..13 in the digit-font order
// "/", "0".."9", "-", ".", ":".
const char* const* BoldDigit(int k);

// Stroke glyphs on a 4 x 6 grid (y down); letters, digits and a few signs.
struct StrokeStyle {
  double height = 20;    // of the 6-unit grid
  double width = 13;     // of the 4-unit grid
  double thick = 3;      // stroke width in pixels
  double advance = 16;   // pen step per character
  double italic = 0;     // x shift per pixel of height above the baseline
};
void StrokeText(Image& img, double x, double y, const std::string& text, const StrokeStyle& st, const Paint& p,
                double extraThick = 0, double alpha = 1, bool add = false);
double StrokeTextWidth(const std::string& text, const StrokeStyle& st);

}  // namespace kvt::datagen
