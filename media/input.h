// Keyboard and joystick input: the device states are compared with
// KeyState and every code that went down or up is reported, to the game
// (ButtonDown/ButtonUp) or, before the game has started, to the key
// configuration window.
//
// Key codes 0..400: 0..255 keyboard scan codes; 256 + 40 j + k joystick j,
// k 0..3 the stick directions (with JoyXYEnable), 4 + b button b.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "engine/common/records.h"

namespace kvt {

constexpr int32_t KEY_CODES = KEY_CODE_COUNT;
constexpr int32_t JOY_CODE_STRIDE = JOY_CODES_PER_STICK;
// Per-event tables of the two handlers: the game sees joystick codes up to
// 319, the key configuration also 320.
constexpr int32_t GAME_JOY_TABLE = 64;
constexpr int32_t KEYCONFIG_JOY_TABLE = 65;
// Stick positions beyond this count as a direction.
constexpr int32_t JOY_AXIS_THRESHOLD = 100;

struct InputState {
  std::array<int16_t, KEY_CODES> KeyState{};  // -1 held, 0 released
  uint8_t KeyRepeatState = 0;
  uint32_t KeyRepeatTime = 0;
  uint8_t KeyRepeatCode = 0;
  bool DIObject = false;
  bool KeyboardDevice = false;
  std::array<uint8_t, 256> KeyboardStateBuffer{};
  uint8_t JoystickCount = 0;
  int32_t JoystickCapsButtons[2] = {0, 0};
  std::string KeyConfigCaption;  // status text of the last key-config pass
};
extern InputState input;

// Calls out, installed by the program at start (the input layer lies below
// the windows it reports to).
struct InputHooks {
  void (*ButtonDown)(int16_t& code) = nullptr;
  void (*ButtonUp)(int16_t& code) = nullptr;
  // Set while the key configuration window is loaded.
  void (*KeyConfigDown)(int16_t& code) = nullptr;
  void (*KeyConfigCaption)(const std::string& caption) = nullptr;
  int32_t (*ScreenMode)() = nullptr;
  // The input event's callback (the start-up menu's).
  void (*InputEvent)(int32_t eventId) = nullptr;
};
extern InputHooks inputhooks;

void InitDI_Keyboard(uintptr_t windowHandle);
void InitDI_Joystick(uintptr_t windowHandle);
void TermDI();
void InputEvent_Game();
// which: 0 keyboard and joysticks, 1 keyboard only, 2 joysticks only.
void InputEvent_KeyConfig(int32_t which);
// Stops the list screens' cursor repeat.
void ClearKeyRepeat();
// Tests: everything back to the start.
void ResetInput();

}  // namespace kvt
