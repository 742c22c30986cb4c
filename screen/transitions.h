// Small drawing routines the screens share: the shutter, the screen wipe,
// the clipped blit and the scrolling tiles.
#pragma once
#include <cstdint>

#include "platform/surface.h"

namespace kvt {

// BltFast of srcRect at (x, y) with the part outside clip cut away; nothing
// when it lies wholly outside. Returns the blit's result (DD_OK when there
// was nothing to draw).
int32_t BltFastClipped(Surface* dest, const Rect& clip, int32_t x, int32_t y, const Surface* src,
                       const Rect& srcRect, uint32_t flags);

// Closes the screen by black strips from both sides: 0 open, 100 closed.
void DrawShutter(float percent);

}  // namespace kvt
