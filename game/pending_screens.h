// Calls into screens and parts that are not built yet; each does nothing
// until its part arrives.
#pragma once
#include <cstdint>

namespace kvt {

// The course editor's frame, and its name entry (one typed character).
void mEditCourse();
void ProcessKey_EnterCourse(int16_t& keyAscii);
// The chart preview's delay timer (timPlayCurSong).
void EnablePlayCurSongTimer(bool enabled);

}  // namespace kvt
