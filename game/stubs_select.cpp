#include "game/stubs_select.h"

namespace kvt {

// stand-in until the input layer and key routing land
SelectInputStandIn selectinput;
// stand-in until the score files land
std::string PlayerName;
// stand-in until the key routing lands
void ButtonDown(int16_t) {}
// stand-in until the key map lands
int32_t KeyFunctionOf(int32_t code) {
  return code >= 0 && code < 401 ? selectinput.KeyFunctionMap[static_cast<size_t>(code)] : 0;
}
// stand-in until the score files land
void LoadScoreDat() {}
// stand-in until the network messages land
void SendCurSongData(bool) {}
// stand-in until the course editor lands
void mEditCourse() {}
// stand-in until the main window lifecycle lands
void UnloadMainWindow() {}
// stand-in until the chart preview lands
void EnablePlayCurSongTimer(bool) {}
// stand-in until the song road lands
void EnableRunFESubTimer(bool) {}

}  // namespace kvt
