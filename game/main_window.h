// The main window: its handle for window timers and the loading screen.
#pragma once
#include <cstdint>

namespace kvt {

// The handle window timers of the main window are keyed by.
constexpr uintptr_t kMainWindow = 1;

// Draws and presents one frame of the loading screen.
void Loading();

}  // namespace kvt
