/*
 * Turns polled keyboard and joystick states into press and release calls. A handler reads the
 * devices, compares each code with the shared KeyState and calls a hook only where the two differ,
 * so a key that stays down is reported once. InputEvent_Game and InputEvent_KeyConfig share that
 * table, so a press taken by one is not new to the other. Joysticks are polled only after
 * InitDI_Joystick has set their count. Hooks may be empty: KeyState is still kept up to date.
 */
#include "media/input.h"

#include "engine/common/log.h"
#include "engine/common/message_box.h"
#include "engine/common/settings.h"
#include "platform/clock.h"
#include "platform/input_devices.h"

namespace kvt {

InputState input;
InputHooks inputhooks;

namespace {

bool isListScreen(int32_t mode) { return mode == 0 || mode == 6 || mode == 7 || mode == 8 || mode == 10; }
bool isRepeatKey(int32_t code) { return code == 200 || code == 201 || code == 208 || code == 209; }

// The latest repeat key replaces the one before it. Without a ScreenMode hook the mode counts as
// 0, which is a list screen, so repeat still starts.
void startRepeat(int32_t code) {
  int32_t mode = inputhooks.ScreenMode ? inputhooks.ScreenMode() : 0;
  if (!isListScreen(mode) || !isRepeatKey(code)) return;
  input.KeyRepeatTime = timeGetTime();
  input.KeyRepeatState = 1;
  input.KeyRepeatCode = static_cast<uint8_t>(code);
}

void readKeyboard() {
  if (!KeyboardRead(input.KeyboardStateBuffer)) {
    // Lost: set up again; this pass works from the buffer as it stands.
    InitDI_Keyboard(0);
    KeyboardRead(input.KeyboardStateBuffer);
  }
}

// The pressed table of joystick j: index 40 j + k, as far as the table
// reaches. Returns false when the joystick cannot be read.
template <size_t N>
void fillJoyTable(int32_t j, std::array<bool, N>& table, std::string* status) {
  JoystickReading r;
  if (!JoystickRead(j, r)) return;  // gone: every code counts as released
  int32_t base = JOY_CODE_STRIDE * j;
  // Indexes past the table are dropped. With 64 entries joystick 1 starts at 40 and reaches k =
  // 23, its button 19; joystick 2 would start at 80 and sets nothing.
  auto set = [&](int32_t k, bool v) {
    int32_t i = base + k;
    if (i >= 0 && i < static_cast<int32_t>(N)) table[static_cast<size_t>(i)] = v;
  };
  // The comparisons are strict: x = 100 is still centred, 101 sets k = 1. With the setting off the
  // directions stay false, so one that was held is released on the next pass.
  if (settings.JoyXYEnable) {
    set(0, r.x < -JOY_AXIS_THRESHOLD);
    set(1, r.x > JOY_AXIS_THRESHOLD);
    set(2, r.y < -JOY_AXIS_THRESHOLD);
    set(3, r.y > JOY_AXIS_THRESHOLD);
    if (status)
      *status += std::to_string(j + 1) + "> [X:" + std::to_string(r.x) + ",Y:" + std::to_string(r.y) + "]  ";
  }
  // JoystickCapsButtons has two slots, so only joysticks 0 and 1 may index it.
  if (j < 2) {
    int32_t buttons = input.JoystickCapsButtons[j];
    for (int32_t b = 0; b < buttons && b < kJoystickButtons; b++) set(4 + b, r.buttons[static_cast<size_t>(b)] != 0);
  }
}

}  // namespace

void InitDI_Keyboard(uintptr_t) {
  DebugLog("[InitDI_Keyboard]", 1);
  input.DIObject = true;
  KeyboardOpen();
  input.KeyboardDevice = KeyboardIsOpen();
  // The hook is looked up when the event arrives, so it may be installed or changed after this
  // call.
  SetInputEventHandler([] {
    if (inputhooks.InputEvent) inputhooks.InputEvent(0);
  });
  DebugLog("DirectInput [Keyboard] Initialized", -1);
}

void InitDI_Joystick(uintptr_t) {
  int32_t n = JoystickEnumerate();
  if (n > 11) n = 11;
  input.JoystickCount = static_cast<uint8_t>(n);
  if (n == 0) return;
  bool failed = false;
  for (int32_t j = 0; j < n; j++) {
    bool ok = JoystickOpen(j);
    if (j < 2) {
      input.JoystickCapsButtons[j] = ok ? JoystickButtonCount(j) : 0;
      if (!ok) failed = true;
    }
    // A third or later joystick has no slot: ignored without a message.
  }
  if (failed) MsgBox("ジョイスティック初期化失敗…あらら?", vbOKOnly);
}

void TermDI() {
  JoystickCloseAll();
  KeyboardClose();
  input.KeyboardDevice = false;
  input.DIObject = false;
  SetInputEventHandler(nullptr);
}

// KeyRepeatTime can stay as it is, because startRepeat sets it anew whenever it sets the state to
// 1.
void ClearKeyRepeat() {
  input.KeyRepeatState = 0;
  input.KeyRepeatCode = 0;
}

void InputEvent_Game() {
  readKeyboard();
  for (int32_t code = 0; code < 256; code++) {
    bool held = input.KeyboardStateBuffer[static_cast<size_t>(code)] != 0;
    int16_t& st = input.KeyState[static_cast<size_t>(code)];
    if (held && st == 0) {
      // Marked as held before the hook runs, so the hook already finds the new state in KeyState.
      // On release it is the other way round: ButtonUp still finds -1.
      st = -1;
      // The hook takes a reference and may change the code; the copy keeps the loop's own code
      // intact for startRepeat.
      int16_t k = static_cast<int16_t>(code);
      if (inputhooks.ButtonDown) inputhooks.ButtonDown(k);
      startRepeat(code);
    } else if (!held && st != 0) {
      int16_t k = static_cast<int16_t>(code);
      if (inputhooks.ButtonUp) inputhooks.ButtonUp(k);
      st = 0;
      // The release of any key ends the repeat, even while a cursor key is still down; that key
      // must be pressed again to restart it.
      ClearKeyRepeat();
    }
  }
  for (int32_t j = 0; j < input.JoystickCount; j++) {
    std::array<bool, GAME_JOY_TABLE> table{};
    fillJoyTable(j, table, nullptr);
    for (int32_t k = 0; k < JOY_CODE_STRIDE; k++) {
      int32_t i = JOY_CODE_STRIDE * j + k;
      if (i >= GAME_JOY_TABLE) break;
      int32_t code = JOY_CODE_BASE + i;
      int16_t& st = input.KeyState[static_cast<size_t>(code)];
      if (table[static_cast<size_t>(i)] && st == 0) {
        st = -1;
        int16_t c = static_cast<int16_t>(code);
        if (inputhooks.ButtonDown) inputhooks.ButtonDown(c);
      } else if (!table[static_cast<size_t>(i)] && st != 0) {
        int16_t c = static_cast<int16_t>(code);
        if (inputhooks.ButtonUp) inputhooks.ButtonUp(c);
        st = 0;
        ClearKeyRepeat();
      }
    }
  }
}

// Only presses are reported here; a release just updates KeyState.
void InputEvent_KeyConfig(int32_t which) {
  if (which == 0 || which == 1) {
    readKeyboard();
    for (int32_t code = 0; code < 256; code++) {
      bool held = input.KeyboardStateBuffer[static_cast<size_t>(code)] != 0;
      int16_t& st = input.KeyState[static_cast<size_t>(code)];
      if (held && st == 0) {
        st = -1;
        int16_t k = static_cast<int16_t>(code);
        if (inputhooks.KeyConfigDown) inputhooks.KeyConfigDown(k);
        startRepeat(code);
      } else if (!held && st != 0) {
        st = 0;
        // A cursor key released in the menu must not go on repeating in
        // the game later.
        ClearKeyRepeat();
      }
    }
  }
  std::string status;
  if (which == 0 || which == 2) {
    for (int32_t j = 0; j < input.JoystickCount; j++) {
      std::array<bool, KEYCONFIG_JOY_TABLE> table{};
      fillJoyTable(j, table, &status);
      for (int32_t k = 0; k < JOY_CODE_STRIDE; k++) {
        int32_t i = JOY_CODE_STRIDE * j + k;
        // One entry more than the game's table: joystick 1 reaches k = 24, index 64, which is code
        // 320.
        if (i >= KEYCONFIG_JOY_TABLE) break;
        int32_t code = JOY_CODE_BASE + i;
        int16_t& st = input.KeyState[static_cast<size_t>(code)];
        if (table[static_cast<size_t>(i)] && st == 0) {
          st = -1;
          int16_t c = static_cast<int16_t>(code);
          if (inputhooks.KeyConfigDown) inputhooks.KeyConfigDown(c);
        } else if (!table[static_cast<size_t>(i)] && st != 0) {
          st = 0;
        }
      }
    }
  }
  // A keyboard-only pass leaves status empty and so clears the caption.
  input.KeyConfigCaption = status;
  if (inputhooks.KeyConfigDown && inputhooks.KeyConfigCaption) inputhooks.KeyConfigCaption(status);
}

// Puts back the state only; the installed hooks and the opened devices are not touched.
void ResetInput() {
  input = InputState{};
}

}  // namespace kvt
