// The sound-buffer operations the play engine applies to the chart's sound
// slots (WavBuffer by #WAV id): pausing, freezing, rewinding and re-pitching.
// Tests put a fake in place to watch them.
#pragma once
#include <cstdint>

namespace kvt {

class WavControl {
 public:
  virtual ~WavControl() = default;
  virtual bool Exists(int32_t id) = 0;
  // The buffer reports exactly the playing status (playing, not looping).
  virtual bool IsPlaying(int32_t id) = 0;
  // Stops, keeping the position.
  virtual void Stop(int32_t id) = 0;
  // Plays once on from the current position.
  virtual void PlayOn(int32_t id) = 0;
  virtual void Rewind(int32_t id) = 0;
  virtual void SetFrequency(int32_t id, int32_t hz) = 0;
};

WavControl& Wavs();
// Replaces the operations (tests); nullptr puts the real ones back.
void SetWavControl(WavControl* control);

}  // namespace kvt
