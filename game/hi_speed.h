// The hi-speed steps of the option keys, on the play screen and the select
// screen alike.
#pragma once

namespace kvt {

// One hi-speed step of the function-shift scratch (up or down); sets or
// clears the random hi-speed flag as the step says.
float HiSpeedStep(float hiSpeed, bool up, bool& randomSpeed);

}  // namespace kvt
