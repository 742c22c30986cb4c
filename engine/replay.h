// Replay records: the events of the play being recorded or replayed.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/common/records.h"

namespace kvt {

// The list holds the indexes 0..100000.
constexpr int32_t REPLAY_CAPACITY = 100001;

struct ReplayState {
  std::vector<PlayRecordEvent> PlayRecordEvents;
  int32_t PlayRecordEventCount = 0;
};
extern ReplayState replay;

// Empties the list and gives it room for the indexes 0..100000.
void ClearReplayEvents();
// Appends one event; dropped, and not counted, when the list is full.
// value is kept as the single float the record stores: a key press records
// the fractional distance it was judged with.
void AddReplayEvent(int32_t code, int32_t position, float value, int32_t extra);

}  // namespace kvt
