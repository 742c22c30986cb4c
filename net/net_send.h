// Battle messages this player sends, and its own row of the player table.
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
