// The result screen after a play: the counts of player 1 counted up over
// two seconds, the play graph revealed, the judgement rows sliding in, the
// clear or failure sound, a course's stage EX scores; left with a lane key.
#pragma once
#include <cstdint>

#include "platform/surface.h"

namespace kvt {

// System sounds of the result screen.
constexpr int32_t SOUND_RESULT_CLEAR = 13;
constexpr int32_t SOUND_RESULT_FAIL = 14;
constexpr int32_t SOUND_POINT_COUNT = 15;

// Whether a play counts as cleared, by the gauge of the mode it was played
// in: the normal gauge clears at 80 or more (either player); the hard gauge
// clears while it has not run empty and the stage did not fail.
bool ResultCleared(bool hardGauge, float gauge1, float gauge2, bool stageFailed);
// The sound the result screen opens with: SOUND_RESULT_CLEAR or _FAIL.
int32_t ResultSound(bool hardGauge, float gauge1, float gauge2, bool stageFailed);

// What the result screen reads from the network layer above it; until the
// network installs it no battle is going on.
struct ResultHooks {
  bool (*NetGameActive)() = [] { return false; };
};
extern ResultHooks resulthooks;

// The band of tiles that opens from the middle line over the first 200 ms
// at elapsed time t (ms): top 240 - 1.2 t, bottom 240 + 1.2 t, in 0..480.
Rect ResultBand(int32_t t);
// How far left the judgement rows still are at t (4000 at 0, 0 from 2000).
int32_t ResultSlide(int32_t t);
// The width of the play graph shown at t (0..300, the square of t over
// the first second).
int32_t ResultGraphWidth(int32_t t);

// Runs the result screen until it is left and its closing wipe has run.
void ShowResult();

}  // namespace kvt
