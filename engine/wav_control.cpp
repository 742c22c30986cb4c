/*
 * Carries stop, resume, rewind and pitch calls to the chart's sound buffers. Callers reach them
 * through Wavs(), which returns whatever object the current pointer names; SetWavControl keeps
 * only that pointer, so a replacement must outlive its use.
 */
#include "engine/wav_control.h"

#include "engine/chart_sounds.h"
#include "platform/sound.h"

namespace kvt {
namespace {
// The chart's sound slots; an id without a buffer is left alone.
class ChartWavControl final : public WavControl {
 public:
  bool Exists(int32_t id) override { return Buffer(id) != nullptr; }
  bool IsPlaying(int32_t id) override {
    SoundBuffer* b = Buffer(id);
    return b && b->GetStatus() == DSBSTATUS_PLAYING;
  }
  void Stop(int32_t id) override {
    if (SoundBuffer* b = Buffer(id)) b->Stop();
  }
  void PlayOn(int32_t id) override {
    if (SoundBuffer* b = Buffer(id)) b->Play(0);
  }
  void Rewind(int32_t id) override {
    if (SoundBuffer* b = Buffer(id)) b->SetCurrentPosition(0);
  }
  void SetFrequency(int32_t id, int32_t hz) override {
    if (SoundBuffer* b = Buffer(id)) b->SetFrequency(hz);
  }

 private:
  // The range test comes before the array is indexed, so id -1 or 256 gives null and is ignored
  // just like an empty slot.
  static SoundBuffer* Buffer(int32_t id) {
    return id >= 0 && id <= 255 ? chartsounds.WavBuffer[static_cast<size_t>(id)].get() : nullptr;
  }
};
ChartWavControl realControl;
WavControl* current = &realControl;
}  // namespace

WavControl& Wavs() { return *current; }
void SetWavControl(WavControl* control) { current = control ? control : &realControl; }

}  // namespace kvt
