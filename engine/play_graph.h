// The play graph (300 x 203): gauge history, combo trace and stage marks,
// drawn on the display's GraphSurface, which the result screen shows.
#pragma once
#include <cstdint>
#include <string>

namespace kvt {

// A colour as the records store it: red in the low byte, then green, blue.
constexpr uint32_t MakeRGB(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// The box (x1, y1)-(x2, y2) with drawing and fill colour color, as a device
// context draws a rectangle: the right and bottom edges are left out. The
// box is filled, since the play reset draws these boxes to empty the graph
// of the last play's dots.
void GraphBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);
// A one-pixel line in color, its end point left out.
void GraphLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);
// Text with its cell's top-left at (x, y) in the surface's font and fore
// colour, on opaque cells of backColor.
void GraphText(int32_t x, int32_t y, const std::string& text, uint32_t backColor);

}  // namespace kvt
