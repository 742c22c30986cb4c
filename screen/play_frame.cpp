#include "screen/play_frame.h"

namespace kvt {
// Without the play screen nothing is drawn.
void PlayFrame(int32_t) {}
}  // namespace kvt
