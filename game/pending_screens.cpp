// Key handlers of the screens that are not built yet: the song select
// screens, and the course editor take no keys.
#include "game/key_routing.h"

namespace kvt {

void ProcessKey_SongSelect(int16_t&) {}
void ProcessKey_EditCourse(int16_t&) {}

}  // namespace kvt
