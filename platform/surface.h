// Off-screen surfaces with colour-keyed blits (filled in by the display layer).
#pragma once
#include <memory>

namespace kvt {
class Surface;
using SurfacePtr = std::shared_ptr<Surface>;
}  // namespace kvt
