// The network status overlay of the play and select screens.
#pragma once

namespace kvt {

// Draws the other players' status on the back buffer during a network game.
void DrawNetStatus();

}  // namespace kvt
