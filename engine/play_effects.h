// Play effects: easing of the displayed values, hi-speed glide, attacks,
// and the tile-fall tables.
#pragma once
#include <array>
#include <cstdint>

#include "platform/surface.h"

namespace kvt {

// Attack codes of AttackType.
constexpr int32_t ATTACK_BREAK = 5;
constexpr int32_t ATTACK_NONE = 255;

struct PlayEffects {
  int32_t AttackType = ATTACK_NONE;
  int32_t AttackTime = 0;
  // Hi-speed that HiSpeed glides to; 0 none.
  float SpeedTarget = 0;
  // Tile-fall tables: tile i is the 32 x 32 cell at (32 (i mod 20),
  // 32 (i div 20)); TileDrop is how far it falls.
  std::array<Rect, 300> TileRects{};
  std::array<int16_t, 300> TileDrop{};
};
extern PlayEffects effects;

// One effect step; runs as the play's window-timer procedure and after
// every play frame (then with zeros).
void UpdatePlayEffects(uintptr_t window, uint32_t message, uint32_t timerId, uint32_t time);
// Fills the tables of the tile-fall transition.
void InitTileFall();
// Gives the player 1 key notes about to enter the screen random lanes.
void ShuffleLanes();

}  // namespace kvt
