#include "media/present.h"

namespace kvt {
// Without the display nothing is shown or copied.
bool PresentFrame(bool, bool) { return true; }
void SaveScreenForTransition() {}
}  // namespace kvt
