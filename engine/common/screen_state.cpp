#include "engine/common/screen_state.h"

namespace kvt {
ScreenState screenstate;
}  // namespace kvt
