/*
 * Moves a hi-speed one step and sets the random flag when a step down reaches 0.
 */
#include "game/hi_speed.h"

#include <cmath>

namespace kvt {

// Hi-speed down: above 2 by 0.5, above 0.5 by 0.25, then to 0 (random).
float HiSpeedStep(float hs, bool up, bool& randomSpeed) {
  float step = 0;
  if (up) {
    step = hs >= 2.0f ? 0.5f : 0.25f;
    hs += step;
  } else if (hs > 2.0f) {
    step = 0.5f;
    hs -= step;
  } else if (hs > 0.5f) {
    step = 0.25f;
    hs -= step;
  } else if (hs > 0.0f) {
    randomSpeed = true;
    return 0.0f;
  } else {
    return hs;
  }
  // Snaps down to the step's grid: 3.75 up becomes 4.25, then 4.0.
  hs = static_cast<float>(std::floor(static_cast<double>(hs) / step + 1e-6) * step);
  randomSpeed = false;
  return hs;
}

}  // namespace kvt
