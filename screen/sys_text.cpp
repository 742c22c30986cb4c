#include "screen/sys_text.h"

namespace kvt {
// Without the skin's font sheet nothing is drawn.
void DrawSysText(int32_t, int32_t, const std::string&, float) {}
}  // namespace kvt
