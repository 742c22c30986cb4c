// Small drawing routines the screens share: the shutter, the screen wipe,
// the clipped blit and the scrolling tiles.
#pragma once
#include <cstdint>

#include "platform/surface.h"

namespace kvt {

// The tile of the result picture the scrolling background repeats.
constexpr Rect ScrollTileRect{0, 0, 160, 120};

// BltFast of srcRect at (x, y) with the part outside clip cut away; nothing
// when it lies wholly outside. Returns the blit's result (DD_OK when there
// was nothing to draw).
int32_t BltFastClipped(Surface* dest, const Rect& clip, int32_t x, int32_t y, const Surface* src,
                       const Rect& srcRect, uint32_t flags);

// The width in pixels each shutter strip covers at percent (0..640).
int32_t ShutterWidth(float percent);
// Closes the screen by black two-pixel strips from both sides: 0 open,
// 100 closed.
void DrawShutter(float percent);
// The same strips, taken from surface (at least 640 x 480) instead of black.
void DrawShutterImage(float percent, const Surface* surface);
// A 200 ms shutter over the picture on the back buffer, with the fade
// sound: direction 1 closes it, any other value opens it. Presents its own
// frames and returns when done.
void ScreenWipe(uint8_t direction);
// The background of scrolling result tiles, clipped to the present clip.
void DrawScrollingTiles();

}  // namespace kvt
