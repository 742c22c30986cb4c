#include "media/media_hooks.h"

namespace kvt {
MediaHooks mediahooks;
}  // namespace kvt
