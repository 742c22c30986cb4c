// Battle messages this player sends, and its own row of the player table.
#pragma once
#include <cstdint>

#include "engine/common/net_play.h"

namespace kvt {

// The gauge report (code 9) to every player, guaranteed.
void SendNetMsgGaugeData(int32_t progress, uint8_t gauge, float judgePoints, float score,
                         const int32_t judgeCounts[5]);
// Marks this player ended and sends the end message (code 7) to all.
void SendNetMsgEnd();
// The host's end-of-song check.
void NetEndSong();
// Keeps this player's row of the player table in the units of the others.
void UpdateLocalNetPlayer(uint8_t gauge, float judgePoints, float score);

}  // namespace kvt
