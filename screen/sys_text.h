// Plain text with the skin's bitmap system font.
#pragma once
#include <cstdint>
#include <string>

namespace kvt {
void DrawSysText(int32_t x, int32_t y, const std::string& text, float spacing);
}  // namespace kvt
