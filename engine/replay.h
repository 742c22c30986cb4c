// Replay records: the events of the play being recorded or replayed.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/common/records.h"

namespace kvt {

struct ReplayState {
  std::vector<PlayRecordEvent> PlayRecordEvents;
  int32_t PlayRecordEventCount = 0;
};
extern ReplayState replay;

}  // namespace kvt
