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

struct KeySoundChange {
  int32_t Channel = 0;
  int32_t Position = 0;
  int32_t Value = 0;
};

struct ChartData {
  // Objects 0..ObjCount-1 in use; capacity NumObjs + 1, fixed per load.
  std::vector<ObjRec> ObjList;
  int32_t ObjCount = 0;
  SongRecord ChartHeader;

  std::array<std::string, 256> WavPath;
  std::array<uint8_t, 256> WavLoaded{};
  std::array<std::string, 256> BmpPath;
  std::array<uint8_t, 256> BmpLoaded{};
  std::array<float, 256> BpmTable{};
  std::array<float, MAX_MEASURE + 1> MeasureLength{};
  std::array<uint8_t, 100> ChannelMap{};

  // Course tables, by (stage, id).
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
  int32_t JudgeWindows[4] = {0, 0, 0, 0};
  int32_t JudgeWindowTable[16] = {};
  float GaugeColumnMs = 0;
  // ScrollBPM, CurrentBPM and PositionPerMs live in the play state.
  uint8_t PlayFields = 1;
  std::string TitleScrollText;
  // Running measure start of the preparation; runs on across course stages.
  int32_t RunningMeasureStart = 0;
};

extern ChartData chart;

}  // namespace kvt
