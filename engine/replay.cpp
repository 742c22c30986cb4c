#include "engine/replay.h"

namespace kvt {
ReplayState replay;

void ClearReplayEvents() {
  replay.PlayRecordEventCount = 0;
  replay.PlayRecordEvents.assign(static_cast<size_t>(REPLAY_CAPACITY), PlayRecordEvent{});
}

void AddReplayEvent(int32_t code, int32_t position, float value, int32_t extra) {
  if (replay.PlayRecordEvents.empty()) ClearReplayEvents();
  int32_t n = replay.PlayRecordEventCount;
  // The entry after the last event stays empty: the record file stores it.
  if (n < 0 || n + 1 >= static_cast<int32_t>(replay.PlayRecordEvents.size())) return;
  PlayRecordEvent& e = replay.PlayRecordEvents[static_cast<size_t>(n)];
  e.Position = position;
  e.Code = code;
  e.Value = value;
  e.Extra = extra;
  e.Reserved = 0;
  replay.PlayRecordEventCount = n + 1;
}

}  // namespace kvt
