// The player head-up display and its option icons.
#pragma once
#include <cstdint>

namespace kvt {

// Option numbers of the icon slots, as the skin's option-icon words number
// them (0 shows no icon).
struct HudState {
  int32_t HideSlot[2] = {0, 0};      // 1 HIDDEN, 2 SUDDEN, 3 HIDSUD, 4 STEALTH
  int32_t RandomSlot[2] = {0, 0};    // 5 RANDOM, 7 EXRANDOM
  int32_t AutoSlot[2] = {0, 0};      // 15 AUTOPLAY, 16 REPLAY
  int32_t ScrollSlot[2] = {0, 0};    // 9 ACCEL, 10 KELV
  int32_t PressureSlot[2] = {0, 0};  // 17 PREESURE
};
extern HudState hud;

// Turns the play options into the option-icon slots of both players.
void SetOptionIndicators();

// The HUD of player i: judgement and combo, counters, score, J-PTS, max
// combo, gauge value, level sprite and bar, class sprite, option icons.
void DrawPlayerHud(int32_t i);

}  // namespace kvt
