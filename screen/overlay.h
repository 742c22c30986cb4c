// The overlay messages: short text lines over any screen, top left.
#pragma once
#include <cstdint>

namespace kvt {

// Draws the overlay lines on the back buffer; with expire the old lines go
// first and every line is animated by its age. hDC 0 takes the back
// buffer's own context (and stores it into the caller's variable).
void DrawOverlayMessages(bool expire, intptr_t& hDC);

}  // namespace kvt
