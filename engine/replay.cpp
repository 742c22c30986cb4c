#include "engine/replay.h"

namespace kvt {
ReplayState replay;
}  // namespace kvt
