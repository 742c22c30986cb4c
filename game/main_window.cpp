#include "game/main_window.h"

namespace kvt {
// Without the display there is no loading screen to draw.
void Loading() {}
}  // namespace kvt
