// Frame presentation.
#pragma once

namespace kvt {

// Shows the back buffer and lets events run once; false when the display
// is lost.
bool PresentFrame(bool noVSyncWait, bool noTexts);
// Copies the back buffer into the saved screen the transitions open from.
void SaveScreenForTransition();

}  // namespace kvt
