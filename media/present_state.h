// What the frame presentation keeps between frames: the clip rectangle of
// the presenting blit, the frame rate and whether the display is lost.
#pragma once
#include <cstdint>

#include "platform/surface.h"

namespace kvt {

struct PresentState {
  // Destination of the presenting blit during PresentFrame; the screen
  // rectangle between frames, where it clips the clipped blits.
  Rect ClipRect{0, 0, 640, 480};
  double FrameRate = 0;
  int32_t PresentedFrames = 0;
  int32_t FrameRateTime = 0;
  bool DisplayLost = false;
};
extern PresentState present;

}  // namespace kvt
