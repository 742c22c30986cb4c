#include "net/net_send.h"

namespace kvt {
// Without the network session nothing is sent.
void SendNetMsgGaugeData(int32_t, uint8_t, float, float, const int32_t[5]) {}
void SendNetMsgEnd() {}
void NetEndSong() {}
void UpdateLocalNetPlayer(uint8_t, float, float) {}
}  // namespace kvt
