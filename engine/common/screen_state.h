// The main window's screen state, which the play loop, the frame
// presentation, the game screens and the network receive step all read and
// set, and the handle the main window's timers are keyed by.
#pragma once
#include <cstdint>

namespace kvt {

// The handle window timers of the main window are keyed by.
constexpr uintptr_t kMainWindow = 1;

struct ScreenState {
  int32_t ScreenMode = 0;
  int32_t ReturnScreenMode = 0;
};
extern ScreenState screenstate;

}  // namespace kvt
