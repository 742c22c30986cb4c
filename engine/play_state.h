// The state one play accumulates, shared by the frame step, the judgement,
// the drawing and the play keys.
#pragma once
#include <array>
#include <cstdint>

#include "engine/common/channels.h"
#include "engine/common/records.h"

namespace kvt {

constexpr int GAUGE_COLUMNS = 300;

struct PlayState {
  // Play clock and position. PlayPosition = PositionOffset + PlayTimeMs x
  // PositionPerMs; a tempo segment is anchored where its tempo object lies,
  // so the offset is kept unrounded.
  int32_t PlayStartTime = 0;
  int32_t PlayTimeMs = 0;
  double PositionOffset = 0;
  double PositionPerMs = 0;
  double PlayPosition = 0;
  float ScrollBPM = 0;   // tempo in force x RealHiSpeed; 0 while paused or frozen
  float CurrentBPM = 0;  // chart tempo in force
  int32_t NextObjIndex = 0;
  int32_t KeySoundChangeCursor = 0;
  int32_t ReplayCursor = 0;
  double CurrentMeasure = 0;
  int32_t CurrentMeasureStart = 0;

  // Lanes.
  std::array<bool, NUM_LANES> LaneHeld{};
  std::array<uint8_t, NUM_LANES> LaneLitState{};
  std::array<int32_t, NUM_LANES> LaneNextNote{};
  std::array<int32_t, NUM_LANES> LaneSound{};
  std::array<uint8_t, NUM_LANES> LaneBombKind{};
  std::array<int32_t, NUM_LANES> LaneBombTime{};
  // Lanes the lane-option screen hands to auto-play.
  std::array<bool, NUM_LANES> LaneAutoplay{};

  // Per-player results.
  float Gauge[2] = {0, 0};
  float GaugeDisplay[2] = {0, 0};
  double Score[2] = {0, 0};
  double ScoreDisplay[2] = {0, 0};
  float JPts[2] = {0, 0};
  double JPtsDisplay[2] = {0, 0};
  int32_t JPtsMax[2] = {0, 0};
  int32_t Combo[2] = {0, 0};
  int32_t MaxCombo[2] = {0, 0};
  int32_t LastGrade[2] = {-1, -1};
  int32_t LastJudgeTime[2] = {0, 0};
  // (player, grade index): 0 PERFECT, 1 GREAT, 2 GOOD, 3 BAD, 4 POOR.
  int32_t JudgeCounts[2][5] = {};
  int16_t ComboDigitCount[2] = {-1, -1};
  int16_t ComboDigits[2][5] = {};

  // Judgement display, shared by both players.
  uint32_t JudgeColor = 0;
  bool PoorBgaShown = false;
  int32_t PoorBgaPos = 0;
  bool ComboBreakShown = false;
  int32_t ComboBreakTime = 0;
  float ComboBreakCount = 0;
  bool ComboMilestoneShown = false;
  int32_t ComboMilestoneTime = 0;
  // Per side; never reset, it carries over from play to play.
  float LastTimingOffset[2] = {0, 0};

  // Control flags.
  bool ChartPlaying = false;
  bool QuitPlay = false;
  bool StageFailed = false;
  bool ReachedEnd = false;
  bool Paused = false;
  bool Frozen = false;
  bool NoRanking = false;

  // Sounds stopped by the pause, and by the freeze: kept apart so that a
  // pause inside a freeze resumes into the freeze.
  std::array<bool, 256> WasPlaying{};
  std::array<bool, 256> FreezeWasPlaying{};
  float ResumeBPM = 0;  // chart tempo to restore after a pause or freeze
  int32_t FreezeTime = 0;

  // Screen transition.
  uint8_t TransitionState = TRANS_NONE;  // TRANS_* values
  int32_t TransitionStart = 0;
  uint8_t FadeEndPending = 0;

  // Gauge history of player 1 (only row 0 is filled).
  float GaugeColumnCount[2] = {0, 0};
  uint8_t GaugeHistory[2][GAUGE_COLUMNS] = {};

  // Background pictures in force.
  int32_t BgaBaseId = -1;
  int32_t BgaLayerId = -1;
  int32_t PoorBgaId = 0;
  bool BgaDirty = false;

  // Esc held: set by the play keys when Esc goes down.
  bool QuitHold = false;
  int32_t QuitHoldTime = 0;
  // A jukebox auto-play run (results carry over from song to song).
  bool JukeAutoPlay = false;

  // Player 1's EX score at the end of each course stage (cumulative).
  int16_t CourseStageExScore[128] = {};
};
extern PlayState play;

}  // namespace kvt
