// This player's part in a network battle and the table of every player of
// the battle, as the play loop, its frame step, the screens and the network
// layer read them. The network layer (net/) fills the table; the layers
// below only read it, apart from the own progress the frame step writes.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "engine/common/records.h"

namespace kvt {

// A battle holds at most this many players, the local one included.
constexpr int32_t kMaxNetPlayers = 5;

struct NetPlayState {
  bool NetworkPlay = false;
  bool IsHost = false;
  // A network chart runs between the load command and the all-end message.
  bool NetGameActive = false;
  int32_t MyPlayerIndex = 0;
  // The players (NetPlayer, engine/common/records.h). Slots
  // 0..NetPlayerCount-1 are in use, in the order the players came.
  std::array<NetPlayer, kMaxNetPlayers> NetPlayers{};
  int32_t NetPlayerCount = 0;
  // Progress of each of the five players in hundredths of the play.
  std::array<int32_t, kMaxNetPlayers> NetProgress{};
};
extern NetPlayState netplay;

}  // namespace kvt
