// The main window's screen state.
#pragma once
#include <cstdint>

namespace kvt {

struct ScreenState {
  int32_t ScreenMode = 0;
  int32_t ReturnScreenMode = 0;
};
extern ScreenState screenstate;

}  // namespace kvt
