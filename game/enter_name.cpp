#include "game/enter_name.h"

#include "engine/common/records.h"
#include "engine/common/screen_state.h"
#include "engine/replay.h"
#include "platform/text.h"

namespace kvt {

// The key routing's swallow of the next Escape or Enter key-down.
void SetIgnoreNextConfirm();

void ProcessKey_EnterName(int16_t& keyAscii) {
  SetIgnoreNextConfirm();
  std::string& name = replay.PlayerName;
  if (keyAscii >= 32 && keyAscii <= 127) {
    name.push_back(static_cast<char>(keyAscii));
  } else if (keyAscii == 8) {
    // A character, not a byte: the offered name may hold Japanese.
    const int32_t n = Len(name);
    if (n > 0) name = Left(name, n - 1);
  } else if (keyAscii == 13 || keyAscii == 27) {
    if (name.empty()) name = DEFAULT_PLAYER_NAME;
    screenstate.ScreenMode = ModeSongSelect;
  }
}

}  // namespace kvt
