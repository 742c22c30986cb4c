#include "screen/net_status.h"

namespace kvt {
// Without the network battle there is no status to show.
void DrawNetStatus() {}
}  // namespace kvt
