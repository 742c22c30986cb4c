// The play graph (300 x 203): gauge history, combo trace and stage marks.
#pragma once
#include <cstdint>
#include <string>

namespace kvt {

// A colour as the records store it: red in the low byte, then green, blue.
constexpr uint32_t MakeRGB(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// A filled box in one colour (drawing and fill colour alike).
void GraphBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);
void GraphLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);
// Text on a background of the given colour.
void GraphText(int32_t x, int32_t y, const std::string& text, uint32_t backColor);

}  // namespace kvt
