// Keyboard and joystick state.
#pragma once
#include <array>
#include <cstdint>

namespace kvt {

struct InputState {
  // Key codes 0..400: keyboard scan codes and joystick buttons.
  std::array<uint8_t, 401> KeyState{};
};
extern InputState input;

}  // namespace kvt
