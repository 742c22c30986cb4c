// The one judgement of the program, with combo, gauge, score, judge points
// and class.
#pragma once
#include <cstdint>

#include "engine/common/channels.h"

namespace kvt {

constexpr int32_t GRADE_NONE = -1;
constexpr int32_t GRADE_POOR = 0;
constexpr int32_t GRADE_BAD = 1;
constexpr int32_t GRADE_GOOD = 2;
constexpr int32_t GRADE_GREAT = 3;
constexpr int32_t GRADE_PERFECT = 4;

// Judges note objIndex. difference is PlayPosition - the note's Position
// (positive when late); 0 takes it from the clock. With useGiven the
// recorded distance in judgedValue stands in for the timing; otherwise
// judgedValue receives the distance used. True when the note was judged
// and the lane may arm its next one; false for a press too early (the note
// stays armed), an auto-played lane, and while the failed fade runs.
bool JudgeNote(int32_t objIndex, float difference, bool useGiven, float& judgedValue);

// The class letter index for a J-PTS ratio: 0 SS, 1 S, 2 A, 3 B, 4 C, 5 D, 6 E.
uint8_t ClassFromRatio(float ratio);

// A play counts as cleared with a gauge of 80 or more.
constexpr float CLEAR_GAUGE = 80.0f;
inline bool GaugeCleared(float gauge) { return gauge >= CLEAR_GAUGE; }

}  // namespace kvt
