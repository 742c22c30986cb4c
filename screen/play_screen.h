// One frame of the play screen, composed onto the back buffer.
#pragma once

#include "screen/play_screen_state.h"

namespace kvt {

// Draws one complete play frame on the back buffer (it does not present):
// background, BGA, lane frames and lights, progress bars, layers, judge
// line, notes, numbers and title, bombs, HUD, transition and message.
void DrawPlayScreen();

}  // namespace kvt
