#include "game/stubs_road.h"

namespace kvt {

// stand-in until the played-songs log lands
void clearPlayList() {}
// stand-in until the played-songs log lands
void writePlayList() {}
// stand-in until the select keys land
void JukeReady() {}
// stand-in until the select loop lands
void resetpe() {}
// stand-in until the select screen drawing lands (ListSettle 3 to 1, ScrollOffset 0.001, CursorMoveTime now)
void RestartListAnimation() {}
// stand-in until the select screen drawing lands (ListSettle 3 to 1, ListFade 1000)
void ResetListAfterPlay() {}
// stand-in until the select screen drawing lands (SelectSoundVolume)
void SetSelectSoundVolume(int32_t) {}
// stand-in until the chart preview lands (timPlayCurSong)
void EnablePreviewTimer() {}
// stand-in until the main window's mouse lands
void SetCursorPos(int32_t, int32_t) {}
// stand-in until the network messages land
void SendCurSongData(bool) {}
// stand-in until the network messages land (code 5 to all, guaranteed)
void NetMsgStandby() {}
// stand-in until the network host checks land
void NetChkStartSong() {}

}  // namespace kvt
