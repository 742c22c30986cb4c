#include "screen/bga.h"

namespace kvt {
// Without the play screen nothing is preloaded.
void LoadCourseBGA(int32_t, int32_t) {}
bool LoadStageImage(const std::string&) { return false; }
void ReleaseStagePicture() {}
void ClearBgaFrame() {}
}  // namespace kvt
