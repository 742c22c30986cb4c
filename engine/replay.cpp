#include "engine/replay.h"

#include <cmath>
#include <limits>

#include "engine/chart.h"
#include "engine/common/log.h"
#include "engine/common/numfmt.h"
#include "engine/common/record_files.h"
#include "engine/common/settings.h"
#include "engine/judge.h"
#include "engine/play_state.h"
#include "engine/play_tempo.h"
#include "platform/file_io.h"

namespace kvt {
ReplayState replay;

void ClearReplayEvents() {
  replay.PlayRecordEventCount = 0;
  replay.PlayRecordEvents.assign(static_cast<size_t>(REPLAY_CAPACITY), PlayRecordEvent{});
}

void AddReplayEvent(int32_t code, int32_t position, float value, int32_t extra) {
  if (replay.PlayRecordEvents.size() < static_cast<size_t>(REPLAY_CAPACITY)) {
    // A list cut to one record's size (after a save or a load) gets its
    // room back, keeping the events in it.
    replay.PlayRecordEvents.resize(static_cast<size_t>(REPLAY_CAPACITY));
  }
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

RankEntry MakeRankEntry(const std::string& playerName) {
  RankEntry r;
  r.Cleared = GaugeCleared(play.Gauge[0]);
  r.PlayerName = playerName;
  r.Score = static_cast<float>(play.Score[0]);
  r.JudgePoints = play.JPts[0];
  r.HiSpeed = options.ComboLinkedHiSpeed ? -1.0f : (settings.RandomSpeed ? 0.0f : settings.HiSpeed);
  r.RealHiSpeed = settings.RealHiSpeed;
  // A 16-bit field: a longer combo is kept at the largest value it holds.
  r.MaxCombo = static_cast<int16_t>(play.MaxCombo[0] > INT16_MAX ? INT16_MAX
                                    : (play.MaxCombo[0] < 0 ? 0 : play.MaxCombo[0]));
  // Before any judgement there is no ratio: the lowest class.
  const float ratio = play.JPtsMax[0] > 0 ? play.JPts[0] / static_cast<float>(play.JPtsMax[0]) : 0.0f;
  r.ClassIndex = ClassFromRatio(ratio);
  r.HideFlags = static_cast<uint8_t>((settings.Hidden ? 1 : 0) | (settings.Sudden ? 2 : 0) | (settings.Stealth ? 4 : 0));
  r.RandomFlags = static_cast<uint8_t>((options.RandomMode ? 1 : 0) | (options.ExRandomMode ? 2 : 0));
  r.PlayFlags = static_cast<uint8_t>((settings.Accel ? 1 : 0) | (settings.Kelv ? 2 : 0) | (options.SuddenDeath ? 4 : 0));
  r.Reserved = 0;
  // The low 16 bits of each count.
  for (int i = 0; i < 5; i++) r.JudgeCounts[i] = static_cast<int16_t>(static_cast<uint16_t>(play.JudgeCounts[0][i]));
  return r;
}

namespace {

// Writes piece at offset, growing the file as a write past its end would.
void putAt(std::string& file, size_t offset, const std::string& piece) {
  if (file.size() < offset + piece.size()) file.resize(offset + piece.size(), '\0');
  file.replace(offset, piece.size(), piece);
}

template <typename F>
std::string bytesOf(F write) {
  std::string out;
  ByteWriter w(out);
  write(w);
  return out;
}

std::string withRecordExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.find('.') == std::string::npos ? path + ".tpd" : path;
}

bool finite(float v) { return std::isfinite(v); }
// A hi-speed as the records hold it: 0 is the random marker, -1 combo-linked.
bool validHiSpeed(float v) { return finite(v) && (v >= 0 || v == -1.0f); }
bool validRealHiSpeed(float v) { return finite(v) && v > 0; }

}  // namespace

std::string PlayRecordFileBytes() {
  const int32_t n = replay.PlayRecordEventCount;
  std::string file;
  // The fields in the order they were always written: a header longer than
  // its room is overwritten by the fields after it.
  putAt(file, 0, bytesOf([](ByteWriter& w) { w.I32(chart.ChartID); }));
  putAt(file, REPLAY_HEADER_OFFSET, SongRecordBytes(chart.ChartHeader));
  putAt(file, REPLAY_RANK_OFFSET, bytesOf([](ByteWriter& w) { WriteRankEntry(w, MakeRankEntry(replay.PlayerName)); }));
  putAt(file, REPLAY_COUNT_OFFSET, bytesOf([n](ByteWriter& w) { w.I32(n); }));
  putAt(file, REPLAY_EVENTS_OFFSET, bytesOf([n](ByteWriter& w) {
          const auto& events = replay.PlayRecordEvents;
          for (int32_t i = 0; i < n; i++) {
            WritePlayRecordEvent(w, static_cast<size_t>(i) < events.size() ? events[static_cast<size_t>(i)]
                                                                           : PlayRecordEvent{});
          }
          // The entry one past the last event is stored too, always empty.
          WritePlayRecordEvent(w, PlayRecordEvent{});
        }));
  return file;
}

bool SaveUserRec(const std::string& pathIn) {
  const int32_t n = replay.PlayRecordEventCount;
  if (n <= 0 || pathIn.empty()) return false;
  if (n >= REPLAY_CAPACITY) return false;
  const std::string path = withRecordExtension(pathIn);
  DebugLog("SaveUserRec:" + path, 0);
  // The record replaces the old file whole, so nothing of a longer old
  // record survives past it.
  if (!WriteFileAtomic(path, PlayRecordFileBytes())) {
    DebugLog("SaveUserRec: cannot write " + path, 0);
    ShowMessage("Record File cannot be written!");
    return false;
  }
  return true;
}

const char* PlayRecordCheckText(PlayRecordCheck c) {
  switch (c) {
    case PlayRecordCheck::Ok: return "ok";
    case PlayRecordCheck::Truncated: return "file too short";
    case PlayRecordCheck::BadCount: return "event count out of range";
    case PlayRecordCheck::BadSpeed: return "stored speed out of range";
    case PlayRecordCheck::BadValue: return "event value out of range";
  }
  return "?";
}

PlayRecordCheck ParsePlayRecordFile(const std::string& bytes, LoadedPlayRecord& out) {
  out = LoadedPlayRecord{};
  ByteReader idReader(bytes, 0);
  if (!idReader.I32(out.ChartID)) return PlayRecordCheck::Truncated;
  if (bytes.size() < REPLAY_EVENTS_OFFSET) return PlayRecordCheck::Truncated;
  ByteReader rankReader(bytes, REPLAY_RANK_OFFSET);
  ReadRankEntry(rankReader, out.Result);
  ByteReader countReader(bytes, REPLAY_COUNT_OFFSET);
  int32_t n = 0;
  countReader.I32(n);
  // The list has room for the indexes 0..100000; the file must hold the
  // N + 1 entries it claims.
  if (n < 0 || n >= REPLAY_CAPACITY) return PlayRecordCheck::BadCount;
  const uint64_t need = REPLAY_EVENTS_OFFSET + uint64_t{18} * (static_cast<uint64_t>(n) + 1);
  if (bytes.size() < need) return PlayRecordCheck::BadCount;
  if (!validHiSpeed(out.Result.HiSpeed) || !validRealHiSpeed(out.Result.RealHiSpeed)) return PlayRecordCheck::BadSpeed;
  ByteReader r(bytes, REPLAY_EVENTS_OFFSET);
  out.Events.resize(static_cast<size_t>(n) + 1);
  for (auto& e : out.Events) {
    if (!ReadPlayRecordEvent(r, e)) return PlayRecordCheck::Truncated;
    // Replayed speed events set the speeds just as the stored ones do.
    // A hi-speed event sets HiSpeed itself: 0 (random) or above.
    if (e.Code == REC_HISPEED && !(finite(e.Value) && e.Value >= 0)) return PlayRecordCheck::BadSpeed;
    if (e.Code == REC_REALHISPEED && !validRealHiSpeed(e.Value / 100)) return PlayRecordCheck::BadSpeed;
    if (!finite(e.Value)) return PlayRecordCheck::BadValue;
  }
  out.EventCount = n;
  return PlayRecordCheck::Ok;
}

bool LoadUserRec(const std::string& path) {
  DebugLog("LoadUserRec:" + path, 0);
  if (path.empty() || !IsRegularFile(path)) return false;
  std::string bytes;
  const FileReadStatus st = ReadRegularFile(path, bytes, REPLAY_MAX_FILE_BYTES);
  LoadedPlayRecord rec;
  PlayRecordCheck check = PlayRecordCheck::Truncated;
  if (st != FileReadStatus::Ok) {
    DebugLog(std::string("LoadUserRec: cannot read the record (") + FileReadStatusText(st) + ")", 0);
    ShowMessage("Record File is broken!");
    return false;
  }
  check = ParsePlayRecordFile(bytes, rec);
  // Another chart's record is told apart from a damaged one whenever its
  // id can be read at all.
  if (bytes.size() >= 4 && rec.ChartID != chart.ChartID) {
    DebugLog("RECORD IS NOT COLLECT!", 0);
    ShowMessage("Record File is not collect!");
    return false;
  }
  if (check != PlayRecordCheck::Ok) {
    DebugLog(std::string("LoadUserRec: record refused: ") + PlayRecordCheckText(check), 0);
    ShowMessage("Record File is broken!");
    return false;
  }

  replay.PlayRecordEventCount = rec.EventCount;
  replay.PlayRecordEvents = std::move(rec.Events);
  const RankEntry& r = rec.Result;
  settings.Hidden = (r.HideFlags & 1) != 0;
  settings.Sudden = (r.HideFlags & 2) != 0;
  settings.Stealth = (r.HideFlags & 4) != 0;
  options.RandomMode = (r.RandomFlags & 1) != 0;
  options.ExRandomMode = (r.RandomFlags & 2) != 0;
  settings.Accel = (r.PlayFlags & 1) != 0;
  settings.Kelv = (r.PlayFlags & 2) != 0;
  options.SuddenDeath = (r.PlayFlags & 4) != 0;
  if (r.HiSpeed == -1.0f) {
    options.ComboLinkedHiSpeed = true;
  } else {
    options.ComboLinkedHiSpeed = false;
    settings.HiSpeed = r.HiSpeed;
    settings.RandomSpeed = r.HiSpeed == 0.0f;
  }
  settings.RealHiSpeed = r.RealHiSpeed;
  ChangeBPM(chart.ChartHeader.BPM);
  DebugLog("rhsp: " + FloatText(r.RealHiSpeed), 0);
  DebugLog("TOTALTMPOBJS: " + std::to_string(replay.PlayRecordEventCount), 0);
  return true;
}

}  // namespace kvt
