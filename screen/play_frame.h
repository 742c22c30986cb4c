// One displayed play frame: the play screen, the miss check, the overlay
// and the presentation.
#pragma once
#include <cstdint>

namespace kvt {

// Draws and presents one frame; notes from firstObjIndex on are on screen.
void PlayFrame(int32_t firstObjIndex);

}  // namespace kvt
