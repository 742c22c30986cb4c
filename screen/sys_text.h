// Plain text with the skin's bitmap system font.
#pragma once
#include <cstdint>
#include <string>

namespace kvt {

// Writes text on the back buffer with its first cell's top-left at (x, y),
// spacing extra pixels before every character. Only the characters 33..126
// have glyphs; every other byte of the text (in CP932) still takes a cell.
// A glyph that would not lie wholly on the back buffer is left out.
void DrawSysText(int32_t x, int32_t y, const std::string& text, float spacing);

}  // namespace kvt
