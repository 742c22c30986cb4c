// Calls into parts that are not built yet: there is no chart preview yet.
#include "game/pending_screens.h"

namespace kvt {

void EnablePlayCurSongTimer(bool) {}

}  // namespace kvt
