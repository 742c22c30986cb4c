#include "engine/chart_sounds.h"

namespace kvt {
ChartSounds chartsounds;
// Without the sound layer these have no effect.
void LoadWav(int32_t) {}
void PlayWav(int32_t) {}
void AddPlayingSound(int32_t) {}
void RemovePlayingSound(int32_t) {}
void ExpirePlayingSounds() {}
void PlaySystemSound(int32_t, bool) {}
void StopSystemSound(int32_t) {}
}  // namespace kvt
