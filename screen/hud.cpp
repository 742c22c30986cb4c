#include "screen/hud.h"

namespace kvt {
// Without the HUD there are no icons to set.
void SetOptionIndicators() {}
}  // namespace kvt
