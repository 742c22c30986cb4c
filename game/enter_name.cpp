#include "game/enter_name.h"

#include "engine/common/records.h"
#include "engine/common/screen_state.h"
#include "engine/replay.h"
#include "game/main_window_keys.h"
#include "platform/text.h"

namespace kvt {

void ProcessKey_EnterName(int16_t& keyAscii) {
  // The Escape or Enter that ends the entry must not also reach the list.
  mainkeys.IgnoreNextConfirm = true;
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
