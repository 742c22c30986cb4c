// The table of the players of the battle (the records live in netplay,
// engine/common/net_play.h, where the screens read them) and its index from
// player id to slot.
#pragma once
#include <cstdint>
#include <string>

namespace kvt {

// Asks the session for its players again.
void RefreshNetPlayerEnum();
// Appends a record for the player. An empty name is the name the player
// joined with. A full table, or an id already in it, is left as it is.
void NetAddPlayer(int32_t playerId, const std::string& name);
// Removes the player's record and moves the later ones up, keeping the
// index and MyPlayerIndex in step. An id not in the table changes nothing.
void NetRemovePlayer(int32_t playerId);
// The slot of a player; -1 when the table does not hold it.
int32_t NetPlayerSlot(int32_t playerId);
// Empties the table and its index.
void ClearNetPlayers();

}  // namespace kvt
