// Replay records: the events of the play being recorded or replayed, and
// the record file that keeps them with the result and options of the play.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/records.h"

namespace kvt {

// The list holds the indexes 0..100000.
constexpr int32_t REPLAY_CAPACITY = 100001;

struct ReplayState {
  std::vector<PlayRecordEvent> PlayRecordEvents;
  int32_t PlayRecordEventCount = 0;
  // The name the ranking entry offers and took last; play records carry it.
  // Starts empty until the select side puts the network name in it.
  std::string PlayerName;
};
extern ReplayState replay;

// Empties the list and gives it room for the indexes 0..100000.
void ClearReplayEvents();
// Appends one event; dropped, and not counted, when the list is full.
// value is kept as the single float the record stores: a key press records
// the fractional distance it was judged with.
void AddReplayEvent(int32_t code, int32_t position, float value, int32_t extra);

// The result of the play just ended, as player 1's state holds it, under
// the given name (cut or padded to 8 single-byte characters on writing).
RankEntry MakeRankEntry(const std::string& playerName);

// The record file's layout.
constexpr size_t REPLAY_HEADER_OFFSET = 4;
constexpr size_t REPLAY_RANK_OFFSET = 1023;
constexpr size_t REPLAY_COUNT_OFFSET = 1439;
constexpr size_t REPLAY_EVENTS_OFFSET = 1443;
// The largest file a record of a full list can take.
constexpr size_t REPLAY_MAX_FILE_BYTES =
    REPLAY_EVENTS_OFFSET + 18 * static_cast<size_t>(REPLAY_CAPACITY) + (1u << 20);

// The bytes of the record file of the play just ended (the loaded chart's
// id and header, the play's result under replay.PlayerName, the events and
// the empty entry after them).
std::string PlayRecordFileBytes();
// Writes the record of the play just ended to path (".tpd" appended to a
// file name without a '.'). Nothing is written without events or path;
// the old file is replaced whole. False when nothing was written.
bool SaveUserRec(const std::string& path);

// A record file taken apart and checked, before anything of the play
// state changes.
struct LoadedPlayRecord {
  int32_t ChartID = 0;
  RankEntry Result;
  int32_t EventCount = 0;
  std::vector<PlayRecordEvent> Events;  // EventCount + 1 entries
};
// Why a record file was refused; Ok when it can be replayed.
enum class PlayRecordCheck { Ok, Truncated, BadCount, BadSpeed, BadValue };
const char* PlayRecordCheckText(PlayRecordCheck c);
// Takes the bytes of a record file apart and checks them: the event count
// against the list's room and the file's size, the stored speeds (a real
// hi-speed above 0; a hi-speed of 0 or above, or -1 for combo-linked) and
// every event's value (a number; a hi-speed event 0 or above, a real
// hi-speed event above 0).
PlayRecordCheck ParsePlayRecordFile(const std::string& bytes, LoadedPlayRecord& out);

// Reads the record at path for the chart now loaded and restores the
// options it was played with. A record of another chart, or one that is
// damaged, is refused with a log line and a message, and nothing changes.
// True when the record was loaded.
bool LoadUserRec(const std::string& path);

}  // namespace kvt
