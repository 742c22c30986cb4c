// Battle messages this player sends, and its own row of the player table.
#pragma once
#include <cstdint>

#include "engine/common/net_play.h"

namespace kvt {

// Announces the chart under the cursor (decided false) or the decided one.
void SendCurSongData(bool decided);
// The host's player list to one player (0: everybody), from the session's
// players, which also fill the local table.
void NetSendInit(bool ownInit, int32_t toPlayer);
// The host's welcome to a newcomer: the table, then every player's chart.
void NetSendSync(int32_t playerId);
// An attack of a random type to the player in a table slot.
void SendAttack(int32_t slot);
// The gauge report (code 9) to every player, guaranteed.
void SendNetMsgGaugeData(int32_t progress, uint8_t gauge, float judgePoints, float score,
                         const int32_t judgeCounts[5]);
// Marks this player ended and sends the end message (code 7) to all.
void SendNetMsgEnd();
// The load-complete message (code 5): marks this player on standby, sends
// it and, on the host, runs the start check.
void SendNetMsgStandby();
// After a host change: this player's decision, standby and end again, since
// the old host may not have passed them on before it went.
void NetResendOwnState();
// Keeps this player's row of the player table in the units of the others.
void UpdateLocalNetPlayer(uint8_t gauge, float judgePoints, float score);
// The attack type for a draw of rnd in [0, 1): the nearest integer to
// 4 x draw (halves to even), plus 1.
int32_t AttackTypeForDraw(double draw);

}  // namespace kvt
