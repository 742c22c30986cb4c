// Play effects: easing of the displayed values, hi-speed glide, attacks,
// and the tile-fall tables.
#pragma once
#include <array>
#include <cstdint>

#include "platform/surface.h"

namespace kvt {

// Attack codes of AttackType.
constexpr int32_t ATTACK_RECOVERY = 0;
constexpr int32_t ATTACK_TEMPO_DOWN = 1;
constexpr int32_t ATTACK_SPEED_UP = 2;
constexpr int32_t ATTACK_TEMPO_UP = 3;
constexpr int32_t ATTACK_SHUFFLE = 4;
constexpr int32_t ATTACK_BREAK = 5;
constexpr int32_t ATTACK_NONE = 255;

// The tile-fall transition: a grid of 20 x 15 tiles of 32 pixels over the
// 640 x 480 screen.
constexpr int TILE_COUNT = 300;
constexpr int TILE_COLUMNS = 20;
constexpr int TILE_SIZE = 32;

struct PlayEffects {
  int32_t AttackType = ATTACK_NONE;
  int32_t AttackTime = 0;  // timeGetTime when the attack started
  // Hi-speed that HiSpeed glides to; 0 none.
  float SpeedTarget = 0;
  // Tile i covers TileRects[i] and falls TileDrop[i] pixels (480..960).
  std::array<Rect, TILE_COUNT> TileRects{};
  std::array<int16_t, TILE_COUNT> TileDrop{};
};
extern PlayEffects effects;

// One effect step; runs as the play's window-timer procedure and after
// every play frame (then with zeros). Only window and timerId are used: the
// step kills that timer once the play is over.
void UpdatePlayEffects(uintptr_t window, uint32_t message, uint32_t timerId, uint32_t time);
// Gives player 1's key notes that have not yet entered the screen random
// lanes, never two notes of one position the same lane.
void ShuffleLanes();
// Seeds the random source from the clock and fills the tile-fall tables.
void InitTileFall();
// Stops the play for one second after a sudden-death miss or a BREAK.
void SuddenDeathFreeze();

}  // namespace kvt
