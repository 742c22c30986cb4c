#include "game/screen_state.h"

namespace kvt {
ScreenState screenstate;
}  // namespace kvt
