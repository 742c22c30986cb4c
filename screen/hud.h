// The player head-up display and its option icons.
#pragma once

namespace kvt {

// Turns the play options into the option-icon slots of both players.
void SetOptionIndicators();

}  // namespace kvt
