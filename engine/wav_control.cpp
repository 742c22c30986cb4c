#include "engine/wav_control.h"

namespace kvt {
namespace {
// Until the sound layer lands there are no buffers to act on.
class ChartWavControl final : public WavControl {
 public:
  bool Exists(int32_t) override { return false; }
  bool IsPlaying(int32_t) override { return false; }
  void Stop(int32_t) override {}
  void PlayOn(int32_t) override {}
  void Rewind(int32_t) override {}
  void SetFrequency(int32_t, int32_t) override {}
};
ChartWavControl realControl;
WavControl* current = &realControl;
}  // namespace

WavControl& Wavs() { return *current; }
void SetWavControl(WavControl* control) { current = control ? control : &realControl; }

}  // namespace kvt
