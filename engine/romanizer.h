// Turns titles into ASCII for the bitmap font.
#pragma once
#include <string>

namespace kvt {
std::string Cvt2ASCII(const std::string& text);
}  // namespace kvt
