// Showing each finished frame, and getting the display back after it was
// lost.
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

// Draws the message line, the frame rate and the debug line, runs the
// event pump, shows the frame and clears the back buffer.
void PresentFrame(bool noVSync, bool noOverlay);
// True when the caller may draw this frame; false while the display is lost.
bool RestoreSurfaces();
// Copies the back buffer into the saved screen the transitions open from.
void SaveScreenForTransition();

}  // namespace kvt
