#include "game/stubs_road.h"

namespace kvt {

// stand-in until the main window's mouse lands
void SetCursorPos(int32_t, int32_t) {}
// stand-in until the network messages land (code 5 to all, guaranteed)
void NetMsgStandby() {}
// stand-in until the network host checks land
void NetChkStartSong() {}

}  // namespace kvt
