// The chart in memory: the object list, its header and the tables a chart
// defines. Filled by the reader, placed by the preparation.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/records.h"

namespace kvt {

constexpr int MAX_MEASURE = 2048;
constexpr int MAX_COURSE_STAGES = 128;
constexpr int MAX_KEYSOUND_CHANGES = 5001;
constexpr int MAX_RANDOM_DEPTH = 100;

struct KeySoundChange {
  int32_t Channel = 0;
  int32_t Position = 0;
  int32_t Value = 0;
};

struct ChartData {
  // Objects 0..ObjCount-1 in use. ObjList holds the stored objects (its size
  // is min(ObjCount, ObjCapacity)); ObjCapacity = NumObjs + 1 is fixed by
  // BMSInit. Objects beyond it are counted, not stored, and end the load.
  std::vector<ObjRec> ObjList;
  int32_t ObjCount = 0;
  int32_t ObjCapacity = 0;
  SongRecord ChartHeader;

  std::array<std::string, 256> WavPath;
  std::array<uint8_t, 256> WavLoaded{};
  std::array<std::string, 256> BmpPath;
  std::array<uint8_t, 256> BmpLoaded{};
  std::array<float, 256> BpmTable{};
  // Length factor per measure; 0 = not given (the preparation makes it 1.0).
  std::array<float, MAX_MEASURE + 1> MeasureLength{};
  std::array<uint8_t, 100> ChannelMap{};

  // Course tables, by (stage, id); grown to MAX_COURSE_STAGES on first use.
  std::vector<std::array<std::string, 256>> CourseWavPath, CourseBmpPath;
  std::vector<std::array<bool, 256>> CourseWavLoaded, CourseBmpLoaded;

  int32_t LastMeasure = 0;
  int32_t CourseBaseMeasure = 0;
  int32_t CourseStage = 0;
  int32_t TotalNotes[2] = {0, 0};
  bool SevenKeyChart = false;

  // Set by the preparation.
  int32_t SidePlayer[2] = {0, 1};
  std::array<KeySoundChange, MAX_KEYSOUND_CHANGES> KeySoundChanges{};
  int32_t KeySoundChangeCount = 0;
  int32_t PlayLengthMs = 0;
  int32_t ChartID = 0;
  float GaugeUnit[2] = {0, 0};
  double ScoreUnit[2] = {0, 0};
  // Until a chart with a valid #RANK is prepared, the default rank's windows.
  int32_t JudgeWindows[4] = {3, 6, 18, 24};
  int32_t JudgeWindowTable[16] = {1, 2, 6, 8, 2, 4, 12, 16, 3, 6, 18, 24, 4, 8, 24, 32};
  float GaugeColumnMs = 0;
  // ScrollBPM, CurrentBPM and PositionPerMs live in the play state.
  uint8_t PlayFields = 1;
  std::string TitleScrollText;
};

extern ChartData chart;

// The next object slot: ObjList(ObjCount), ObjCount + 1. Past the capacity
// the object is only counted and nullptr comes back.
inline ObjRec* NewObject() {
  ChartData& c = chart;
  if (c.ObjCount >= c.ObjCapacity || static_cast<size_t>(c.ObjCount) != c.ObjList.size()) {
    if (c.ObjCount < INT32_MAX) c.ObjCount++;
    return nullptr;
  }
  c.ObjCount++;
  return &c.ObjList.emplace_back();
}
// Ends the program through FatalError when the objects did not fit.
void CheckObjectCapacity();

}  // namespace kvt
