// The state one play accumulates, shared by the frame step, the judgement,
// the drawing and the play keys.
#pragma once
#include <cstdint>

namespace kvt {

struct PlayState {
  double PositionOffset = 0;
  double PositionPerMs = 0;
  float ScrollBPM = 0;
  float CurrentBPM = 0;
  double ScoreDisplay[2] = {0, 0};
  double JPtsDisplay[2] = {0, 0};
};
extern PlayState play;

}  // namespace kvt
