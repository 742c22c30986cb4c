// Off-screen surfaces with colour-keyed blits (filled in by the display layer).
#pragma once
#include <cstdint>
#include <memory>

namespace kvt {
class Surface;
using SurfacePtr = std::shared_ptr<Surface>;

// left, top, right, bottom; right and bottom are exclusive.
struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
}  // namespace kvt
