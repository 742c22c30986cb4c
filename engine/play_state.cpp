#include "engine/play_state.h"

namespace kvt {
PlayState play;
}  // namespace kvt
