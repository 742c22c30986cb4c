// Calls into screens and parts that are not built yet; each does nothing
// until its part arrives.
#pragma once
#include <cstdint>

namespace kvt {

// The chart preview's delay timer (timPlayCurSong).
void EnablePlayCurSongTimer(bool enabled);

}  // namespace kvt
