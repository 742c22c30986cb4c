// Screen calls the select frame needs that are being built elsewhere.
#pragma once
#include "platform/surface.h"

namespace kvt {

// Strips of surface covering the screen: 100 all of it, 0 none.
void DrawShutterImage(float percent, const Surface* surface);

}  // namespace kvt
