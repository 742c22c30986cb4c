// CPU time to mix one second of audio with 256 voices playing, half of them
// resampled. Target: under 50 ms.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/sound.h"

namespace {
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}
}  // namespace

int main() {
  using namespace kvt;
  constexpr int kVoices = 256;
  constexpr int kDevice = 512;  // frames per call, as the device asks
  std::vector<SoundBufferPtr> voices;
  for (int v = 0; v < kVoices; ++v) {
    // Two seconds of sound each, mono and stereo mixed, so nothing ends.
    const bool stereo = v % 3 != 0;
    const int rate = v % 2 ? 22050 + 97 * v : 44100;
    const int frames = rate * 2;
    std::vector<int16_t> s(static_cast<size_t>(frames) * (stereo ? 2 : 1));
    for (size_t i = 0; i < s.size(); ++i)
      s[i] = static_cast<int16_t>(3000 * std::sin(0.01 * static_cast<double>(i) * (1 + v % 7)));
    WaveFormat f;
    f.FormatTag = 1;
    f.Channels = stereo ? 2 : 1;
    f.SamplesPerSec = static_cast<uint32_t>(rate);
    f.BitsPerSample = 16;
    f.BlockAlign = static_cast<uint16_t>(f.Channels * 2);
    f.AvgBytesPerSec = f.SamplesPerSec * f.BlockAlign;
    auto b = SoundBuffer::Create(f, static_cast<uint32_t>(s.size() * 2),
                                 DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY);
    b->WriteBuffer(0, s.data(), static_cast<uint32_t>(s.size() * 2));
    b->SetVolume(-500 - v);
    // The even voices play at the mix rate; the odd ones are resampled.
    if (v % 2 == 0 && v % 4 == 2) b->SetFrequency(44100);
    b->Play(DSBPLAY_LOOPING);
    voices.push_back(b);
  }
  std::vector<int16_t> out(kDevice * 2);
  int resampled = 0;
  for (auto& b : voices) resampled += b->GetFrequency() != kMixRate;
  double best = 1e9;
  for (int run = 0; run < 5; ++run) {
    const double t0 = CpuMs();
    for (int done = 0; done < kMixRate; done += kDevice) MixForTest(out.data(), std::min(kDevice, kMixRate - done));
    best = std::min(best, CpuMs() - t0);
  }
  std::printf("mixer: %d voices (%d resampled), one second of 44100 Hz stereo mixed in %.2f ms CPU "
              "(best of 5; target < 50 ms)\n",
              PlayingVoiceCount(), resampled, best);
  return 0;
}
