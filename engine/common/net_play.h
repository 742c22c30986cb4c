// This player's part in a network battle, as the play loop and its frame
// step read it below the network layer.
#pragma once
#include <array>
#include <cstdint>

namespace kvt {

struct NetPlayState {
  bool NetworkPlay = false;
  bool IsHost = false;
  int32_t MyPlayerIndex = 0;
  // Progress of each of the five players in hundredths of the play.
  std::array<int32_t, 5> NetProgress{};
};
extern NetPlayState netplay;

}  // namespace kvt
