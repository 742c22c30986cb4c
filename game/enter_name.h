// The ranking name entry's keys: typed characters build the name the new
// ranking entry takes; Enter or Escape ends the entry.
#pragma once
#include <cstdint>

namespace kvt {

// The name kept when none was typed.
inline constexpr const char* DEFAULT_PLAYER_NAME = "KeLv :-";

// One typed character code while the name entry runs (screen mode 11):
// 32..127 append, 8 removes the last character, 13 or 27 end the entry (an
// empty name becomes DEFAULT_PLAYER_NAME); other codes are ignored. Every
// call swallows the next Escape or Enter key-down, so the key that ended
// the entry does not act on the screen that follows.
void ProcessKey_EnterName(int16_t& keyAscii);

}  // namespace kvt
