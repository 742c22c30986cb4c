// Key handlers and frames of the screens that are not built yet: the course
// editor takes no keys and draws nothing.
#include "game/pending_screens.h"

#include "game/key_routing.h"

namespace kvt {

void ProcessKey_EditCourse(int16_t&) {}
void mEditCourse() {}
void ProcessKey_EnterCourse(int16_t&) {}

}  // namespace kvt
