#include "screen/overlay.h"

namespace kvt {
// Until the overlay list exists there is nothing to draw.
void DrawOverlayMessages(bool, intptr_t&) {}
}  // namespace kvt
