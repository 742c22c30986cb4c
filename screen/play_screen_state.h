// What the play screen keeps from frame to frame: the lane lights and the
// blink phase the HUD's judgement display follows.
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

}  // namespace kvt
