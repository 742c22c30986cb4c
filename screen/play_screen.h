// One frame of the play screen, composed onto the back buffer.
#pragma once
#include <array>
#include <cstdint>

#include "engine/play_state.h"

namespace kvt {

struct PlayScreenState {
  // Brightness 0..1 of each lane's light beam (lane = channel - 11).
  std::array<float, NUM_LANES> LaneLightLevel{};
  // Inverted once per frame; the blink phase of the judgement display.
  bool FrameToggle = false;
};
extern PlayScreenState playscreen;

// Draws one complete play frame on the back buffer (it does not present):
// background, BGA, lane frames and lights, progress bars, layers, judge
// line, notes, numbers and title, bombs, HUD, transition and message.
void DrawPlayScreen();

}  // namespace kvt
