// The ranking of the chart under the select cursor: its ten best plays, how
// often it was played and whether it was ever cleared. The score files fill
// it and the select screen shows it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/common/records.h"

namespace kvt {

constexpr int RANK_ENTRIES = 10;
constexpr size_t SCORE_FILE_BYTES = 446;
using RankList = std::array<RankEntry, RANK_ENTRIES>;

struct RankingState {
  // The ranking of the entry under the cursor, index 0 the best.
  RankList RankTable{};
  int32_t ScorePlayCount = 0;
  bool ScoreCleared = false;
  // The running name entry: the place being filled (0..9, -1 none) and the
  // suffix of its number ("st", "nd", "rd", "th").
  int32_t EntryIndex = -1;
  std::string EntrySuffix;
  // Tests stand in for the write-permission check (a test run as root can
  // write everywhere); nullptr asks the file system.
  bool (*ReadOnlyFolderProbe)(const std::string& folder) = nullptr;
};
extern RankingState ranking;

}  // namespace kvt
