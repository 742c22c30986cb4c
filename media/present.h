// Showing each finished frame, and getting the display back after it was
// lost.
#pragma once
#include <cstdint>

#include "media/present_state.h"

namespace kvt {

// Draws the message line, the frame rate and the debug line, runs the
// event pump, shows the frame and clears the back buffer.
void PresentFrame(bool noVSync, bool noOverlay);
// True when the caller may draw this frame; false while the display is lost.
bool RestoreSurfaces();
// Copies the back buffer into the saved screen the transitions open from.
void SaveScreenForTransition();

}  // namespace kvt
