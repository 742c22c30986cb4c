#include "engine/play_effects.h"

namespace kvt {
PlayEffects effects;
// Until the effects land a step changes nothing.
void UpdatePlayEffects(uintptr_t, uint32_t, uint32_t, uint32_t) {}
void InitTileFall() {}
void ShuffleLanes() {}
}  // namespace kvt
