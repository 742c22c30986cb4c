#include "engine/play_graph.h"

namespace kvt {
// Until the display's surfaces land there is no graph surface to draw on.
void GraphBox(int32_t, int32_t, int32_t, int32_t, uint32_t) {}
void GraphLine(int32_t, int32_t, int32_t, int32_t, uint32_t) {}
void GraphText(int32_t, int32_t, const std::string&, uint32_t) {}
}  // namespace kvt
