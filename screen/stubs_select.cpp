#include "screen/stubs_select.h"

namespace kvt {

// stand-in until the screen transitions land
void DrawShutterImage(float, const Surface*) {}

}  // namespace kvt
