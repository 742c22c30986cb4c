#include "media/input.h"

namespace kvt {
InputState input;
}  // namespace kvt
