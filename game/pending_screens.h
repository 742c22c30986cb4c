// Calls into screens and parts that are not built yet; each does nothing
// until its part arrives.
#pragma once
#include <cstdint>

namespace kvt {

// The course editor's frame.
void mEditCourse();
// The chart preview's delay timer (timPlayCurSong).
void EnablePlayCurSongTimer(bool enabled);
// The network's report of the chart under the cursor (or decided).
void SendCurSongData(bool decided);

}  // namespace kvt
