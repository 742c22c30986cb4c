#include "media/present_state.h"

namespace kvt {
PresentState present;
}  // namespace kvt
