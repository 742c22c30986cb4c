// The records and enumerations every subsystem shares.
#pragma once
#include <cstdint>
#include <string>

namespace kvt {

// Judgement grades; every table of judge counts lists PERFECT first.
enum Judgement : int32_t { JUDGE_POOR = 0, JUDGE_BAD = 1, JUDGE_GOOD = 2, JUDGE_GREAT = 3, JUDGE_PERFECT = 4 };

// Engine-made channels of ObjRec.
constexpr int32_t CH_BARLINE = -1;
constexpr int32_t CH_SONGCHANGE = -2;

// One chart object. Not stored in any file, so it may carry the exact tempo.
struct ObjRec {
  int32_t Measure = 0;
  int32_t Position = 0;
  int32_t PosInMeasure = 0;
  int32_t Channel = 0;
  int32_t Value = 0;
  bool Judged = false;
  float ScrollFactor = 1.0f;
  // Tempo a channel-03/08 object (or a course stage's reset) sets, exactly.
  float Tempo = 0.0f;
};

// The header record of one chart; its file form is shared by the list,
// course and replay files.
struct SongRecord {
  std::string Title, Artist, Genre;
  float BPM = 0.0f;
  int32_t Player = 0;
  int32_t PlayLevel = 0;
  std::string MidiFile;
  int32_t Rank = 0;
  int32_t VolWav = 0;
  int32_t Total = 0;
  int32_t Length = 0;
  std::string StageFile;
  int32_t WavCount = 0;
  int32_t BmpCount = 0;
  std::string Path;
};

struct CourseHeader {
  uint8_t Stars = 0;
  uint8_t SongCount = 0;
  int32_t Reserved = 0;
  int32_t TotalLength = 0;
};

struct RankEntry {
  bool Cleared = false;
  std::string PlayerName = "        ";  // 8 single-byte characters, blank padded
  float Score = 0, JudgePoints = 0, HiSpeed = 0, RealHiSpeed = 0;
  int16_t MaxCombo = 0;
  uint8_t ClassIndex = 0;
  uint8_t HideFlags = 0, RandomFlags = 0, PlayFlags = 0;
  uint8_t OptReserved[2] = {0, 0};
  int16_t Reserved = 0;
  int16_t JudgeCounts[5] = {0, 0, 0, 0, 0};  // PERFECT first
};

struct PlayRecordEvent {
  int32_t Position = 0;
  int32_t Code = 0;
  float Value = 0;
  int32_t Extra = 0;
  int16_t Reserved = 0;
};

// Codes of PlayRecordEvent besides the lane channels.
constexpr int32_t REC_QUIT = 1024;
constexpr int32_t REC_HISPEED = 1025;
constexpr int32_t REC_REALHISPEED = 1026;

}  // namespace kvt
