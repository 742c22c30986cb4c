#include "screen/play_screen_state.h"

namespace kvt {
PlayScreenState playscreen;
}  // namespace kvt
