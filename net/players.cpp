/*
 * Keeps two views of the players in step: the rows in netplay and the id-to-slot map in netstate.
 * Rows 0 to NetPlayerCount - 1 are in use, and each has one map entry, so adding, removing and
 * clearing must change both.
 */
#include "net/players.h"

#include "engine/common/log.h"
#include "engine/common/net_play.h"
#include "net/net_state.h"

namespace kvt {

namespace {
std::string key(int32_t id) { return "#" + std::to_string(id); }
}  // namespace

void RefreshNetPlayerEnum() {
  // Without a session the last list stays as it was.
  if (netstate.DPObject) netstate.NetPlayerEnum = netstate.DPObject->Players();
}

int32_t NetPlayerSlot(int32_t playerId) {
  auto it = netstate.NetPlayerIndex.find(key(playerId));
  if (it == netstate.NetPlayerIndex.end()) return -1;
  int32_t slot = it->second;
  if (slot < 0 || slot >= netplay.NetPlayerCount) return -1;
  return slot;
}

void NetAddPlayer(int32_t playerId, const std::string& name) {
  RefreshNetPlayerEnum();
  // The session admits five players; a sixth record, or a second one for
  // the same player, would leave the index naming the wrong records.
  if (netplay.NetPlayerCount >= kMaxNetPlayers || NetPlayerSlot(playerId) >= 0) return;
  const int32_t slot = netplay.NetPlayerCount++;
  NetPlayer& p = netplay.NetPlayers[static_cast<size_t>(slot)];
  // The row may still hold a former player's flags and scores, because clearing or removing only
  // lowers the count.
  p = NetPlayer{};
  p.Name = name;
  if (p.Name.empty()) {
    // The name this player joined with, never another player's.
    for (const SessionPlayer& e : netstate.NetPlayerEnum)
      if (e.id == playerId) p.Name = e.name;
  }
  p.DPID = playerId;
  DebugLog("joinplayer : " + std::to_string(slot) + "," + std::to_string(playerId), 0);
  netstate.NetPlayerIndex[key(playerId)] = slot;
}

void NetRemovePlayer(int32_t playerId) {
  RefreshNetPlayerEnum();
  const int32_t slot = NetPlayerSlot(playerId);
  if (slot < 0) return;
  netstate.NetPlayerIndex.erase(key(playerId));
  DebugLog("leaveplayer : " + std::to_string(slot) + "," + std::to_string(playerId), 0);
  netplay.NetPlayerCount--;
  // With the own row at 3 and slot 1 leaving, the own index becomes 2; a row before the gap keeps
  // its index.
  if (netplay.MyPlayerIndex > slot) netplay.MyPlayerIndex--;
  // The count is already lowered, so i + 1 ends at the old last row. With four players and slot 1
  // leaving, row 2 moves to 1 and row 3 to 2, and each moved id gets its new slot in the map.
  for (int32_t i = slot; i < netplay.NetPlayerCount; i++) {
    netplay.NetPlayers[static_cast<size_t>(i)] = netplay.NetPlayers[static_cast<size_t>(i + 1)];
    netstate.NetPlayerIndex[key(netplay.NetPlayers[static_cast<size_t>(i)].DPID)] = i;
  }
}

void ClearNetPlayers() {
  netplay.NetPlayerCount = 0;
  netstate.NetPlayerIndex.clear();
}

}  // namespace kvt
