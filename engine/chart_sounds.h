// A chart's sounds in slots by #WAV id, and the sixteen system sounds.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/sound.h"

namespace kvt {

// Sound no real chart comes near in total (16-bit samples as the mixer
// holds them); past it, further sounds of the chart are skipped.
constexpr uint64_t kChartSoundBudget = uint64_t{2} << 30;

struct ChartSounds {
  std::array<SoundBufferPtr, 256> WavBuffer;
  std::array<std::string, 256> WavLoadedPath;
  std::array<int32_t, 256> WavBaseFrequency{};
  std::array<float, 256> WavLengthMs{};
  // Course stages x ids, loaded ahead with CourseLoadMode 2.
  std::vector<std::array<SoundBufferPtr, 256>> CourseWavBuffer;
  std::vector<int32_t> PlayingSounds;
  std::array<int32_t, 256> PlayingSoundStart{};
  int32_t PlayingSoundCount = 0;
  uint64_t BudgetBytes = kChartSoundBudget;
  // Files of this chart that failed to load, with the error they gave: a
  // second slot naming one is not read again nor logged again.
  std::map<std::string, int32_t> FailedFiles;
};
extern ChartSounds chartsounds;

// Bytes of samples the chart's sounds hold now (slots and course stages).
uint64_t ChartSoundBytes();
// A chart sound file into a new buffer within the budget; nullptr, with a
// log line that says why (once per file), when it cannot be loaded or the
// budget is spent.
SoundBufferPtr CreateChartSound(std::string& path, SoundBufferDesc& desc, WaveFormat& format);

void LoadWav(int32_t wavId);
void PlayWav(int32_t wavId);
void AddPlayingSound(int32_t wavId);
void RemovePlayingSound(int32_t wavId);
void ExpirePlayingSounds();
void PlaySystemSound(int32_t id, bool looping);
void StopSystemSound(int32_t id);

}  // namespace kvt
