#include "engine/engine_hooks.h"

namespace kvt {
EngineHooks enginehooks;
}  // namespace kvt
