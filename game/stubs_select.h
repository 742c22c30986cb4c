// Game calls and state the select screens need that are being built on
// other branches (input and key routing, the main window, the preview, the
// song road's timers, score files, the course editor, the network).
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace kvt {

// The input layer's cursor auto-repeat and the function-shift key.
struct SelectInputStandIn {
  uint8_t KeyRepeatState = 0;  // 0 none, 1 a cursor key went down, 2 repeating
  int32_t KeyRepeatTime = 0;
  uint8_t KeyRepeatCode = 0;
  bool FnShiftHeld = false;
  // The key map's function of each key and joystick code.
  std::array<uint8_t, 401> KeyFunctionMap{};
};
extern SelectInputStandIn selectinput;

// The name stored in rankings and play records until the name entry.
extern std::string PlayerName;

void ButtonDown(int16_t code);
// The key map's entry for a key or joystick code (0 unbound).
int32_t KeyFunctionOf(int32_t code);
// Ranking, play count and cleared flag of the entry under the cursor.
void LoadScoreDat();
void SendCurSongData(bool decided);
void mEditCourse();
// The main window's unload, which ends the program.
void UnloadMainWindow();
// The form timers of the preview delay and of the run start.
void EnablePlayCurSongTimer(bool enabled);
void EnableRunFESubTimer(bool enabled);

}  // namespace kvt
