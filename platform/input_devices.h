// The keyboard and the joysticks as devices whose whole state is read, the
// way the input layer compares states. The keyboard state is kept from the
// key events of the game window (SDL) and of the toolkit's windows (X
// keycodes), by scan code. Whenever a device state changed during a pump
// pass, the input event handler runs once at the end of that pass.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

namespace kvt {

// Keyboard.
void KeyboardOpen();
bool KeyboardIsOpen();
void KeyboardClose();
// The held state of every scan code (non-zero held); false when the
// keyboard is not open (out is left as it was).
bool KeyboardRead(std::array<uint8_t, 256>& out);
// A key of a toolkit window (or a test) went down or up.
void KeyboardSetKey(int32_t scanCode, bool down);

// Joysticks, in SDL's order.
constexpr int32_t kJoystickButtons = 32;
struct JoystickReading {
  int32_t x = 0, y = 0;  // -10000..10000
  std::array<uint8_t, kJoystickButtons> buttons{};
};
// Starts the joystick subsystem and returns the number attached.
int32_t JoystickEnumerate();
bool JoystickOpen(int32_t index);
int32_t JoystickButtonCount(int32_t index);
// False when the joystick is not open or has gone.
bool JoystickRead(int32_t index, JoystickReading& out);
void JoystickCloseAll();
// Scales an SDL axis value (-32768..32767) to -10000..10000.
int32_t ScaleJoystickAxis(int32_t raw);

// The input event.
void SetInputEventHandler(std::function<void()> handler);
// Marks a device change, as the device events do.
void SignalInputChange();
// Tests: run the end-of-pass check now (as the pump would).
void RaiseInputEventIfChanged();

}  // namespace kvt
