// Calls into screens and parts that are not built yet; each does nothing
// until its part arrives.
#pragma once
#include <cstdint>

#include "game/preview.h"

namespace kvt {

// The course editor's frame, and its name entry (one typed character).
void mEditCourse();
void ProcessKey_EnterCourse(int16_t& keyAscii);

}  // namespace kvt
