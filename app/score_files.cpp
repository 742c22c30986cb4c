/*
 * Finds where a chart's score file lives, converts between its bytes and the shared ranking state,
 * and lets a finished play enter the ranking. LoadScoreDat, AddScoreDat and SaveScoreDat belong in
 * that order for one chart with library.SongIndex unchanged: they look at the cursor afresh, while
 * the table, count and clear flag stay in ranking between the calls. Reading chooses between two
 * possible files by their age; writing chooses by whether the chart's folder is writable.
 * DrawNameEntryFrame supplies the frames of the loop inside AddScoreDat.
 */
#include "app/score_files.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/library/list_store.h"
#include "engine/common/app_path.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/common/numbers.h"
#include "engine/common/numfmt.h"
#include "engine/common/record_files.h"
#include "engine/common/screen_state.h"
#include "engine/judge.h"
#include "engine/play_state.h"
#include "engine/replay.h"
#include "media/display.h"
#include "media/present.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/text.h"
#include "screen/skin.h"
#include "screen/sprites.h"
#include "screen/sys_text.h"

namespace kvt {

// The tile background of the result and ranking screens (screen transitions).
void DrawScrollingTiles();


namespace fs = std::filesystem;

namespace {

// A 4-byte play count, ten entries of 44 bytes (4 + 440 = 444) and a 2-byte flag make the 446.
// ParseScoreFile seeks by these offsets while ScoreFileBytes writes straight through, so a change
// of layout has to be made in both.
constexpr size_t kCountOffset = 0;
constexpr size_t kEntriesOffset = 4;
constexpr size_t kClearedOffset = 444;
// A score file is 446 bytes; anything far larger is not one.
constexpr uint64_t kMaxScoreFileBytes = 1 << 20;

const char* const kClassNames[] = {"SS", "S", "A", "B", "C", "D", "E", "F"};
constexpr uint8_t kLastClass = 7;

// Empty when the cursor is on no chart; callers take that as "no score file". An index equal to
// SongCount passes the first tests, so the list's size is the bound that protects the access.
std::string chartPathAtCursor() {
  const LibraryState& lib = library;
  if (lib.SongIndex < 0 || lib.SongIndex > lib.SongCount || static_cast<size_t>(lib.SongIndex) >= lib.SongList.size())
    return std::string();
  return lib.SongList[static_cast<size_t>(lib.SongIndex)].Path;
}

// A bare file name has no parent and belongs to the current folder, hence ".".
std::string folderOf(const std::string& path) {
  std::string parent = GetParentPath(path);
  return parent.empty() ? std::string(".") : parent;
}

// A value no play can have reads as the empty value, so the ranking can be
// drawn and compared safely.
void sanitize(RankEntry& e) {
  // A NaN score compares false with everything, so RankInsertIndex would pass over it whatever the
  // new score is.
  for (float* f : {&e.Score, &e.JudgePoints, &e.HiSpeed, &e.RealHiSpeed})
    if (!std::isfinite(*f)) *f = 0;
  if (e.ClassIndex > kLastClass) e.ClassIndex = kLastClass;
}

// Stays at INT32_MAX, since one more would be signed overflow.
int32_t raisedCount(int32_t n) { return n < INT32_MAX ? n + 1 : n; }

}  // namespace

// The dot is sought in the file name only, so one in a folder name cuts nothing. For
// "songs/a.b.bms" the name has 7 of 13 characters and its last dot is at 3: 13 - 7 + 3 + 1 = 10
// characters stay, giving "songs/a.b.ksd".
std::string ScoreFilePath(const std::string& chartPath) {
  const std::string name = GetFileName(chartPath);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return chartPath + ".ksd";
  return chartPath.substr(0, chartPath.size() - name.size() + dot + 1) + "ksd";
}

std::string ReadOnlyScorePath(const std::string& chartPath) {
  std::error_code ec;
  fs::path abs = fs::absolute(fs::path(chartPath), ec);
  if (ec) abs = fs::path(chartPath);
  // Normal form of an absolute path: no "." or ".." is left to climb out of
  // the ro_score tree.
  fs::path folder = abs.lexically_normal().parent_path().relative_path();
  // The folder was made relative above because appending an absolute path with /= would replace
  // everything before it. A chart /mnt/cd/x.bms ends up at ro_score/mnt/cd/x.ksd.
  fs::path out = fs::path(AppPath) / "_kvtfiles" / "ro_score";
  if (!folder.empty()) out /= folder;
  out /= GetFileName(ScoreFilePath(chartPath));
  return out.string();
}

bool IsReadOnlyFolder(const std::string& folder) {
  if (ranking.ReadOnlyFolderProbe) return ranking.ReadOnlyFolderProbe(folder);
  // Every failure of access counts as read-only, a folder that doesn't exist included.
  return ::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0;
}

std::string FindScoreFile(const std::string& chartPath) {
  if (chartPath.empty()) return std::string();
  const std::string ro = ReadOnlyScorePath(chartPath);
  const std::string local = ScoreFilePath(chartPath);
  const bool haveRo = IsRegularFile(ro), haveLocal = IsRegularFile(local);
  if (haveRo && haveLocal) {
    std::error_code e1, e2;
    auto tRo = fs::last_write_time(ro, e1), tLocal = fs::last_write_time(local, e2);
    // The local file wins only when strictly newer; equal times, or a time that can't be read,
    // fall to the ro_score copy.
    if (!e1 && !e2 && tLocal > tRo) return local;
    return ro;
  }
  if (haveRo) return ro;
  if (haveLocal) return local;
  return std::string();
}

std::string ScoreFileBytes(const RankList& table, int32_t playCount, bool cleared) {
  std::string out;
  ByteWriter w(out);
  w.I32(playCount);
  for (const RankEntry& e : table) WriteRankEntry(w, e);
  // Written as -1, but ParseScoreFile takes any nonzero value as cleared.
  w.I16(cleared ? -1 : 0);
  return out;
}

// Count, entries and flag are read by separate readers, so a break in the entries doesn't stop the
// flag from being tried. The outputs are reset first and hold whatever could be read even when the
// result is false.
bool ParseScoreFile(const std::string& bytes, RankList& table, int32_t& playCount, bool& cleared) {
  table = RankList{};
  playCount = 0;
  cleared = false;
  ByteReader count(bytes, kCountOffset);
  int32_t n = 0;
  if (count.I32(n)) playCount = n < 0 ? 0 : n;
  ByteReader entries(bytes, kEntriesOffset);
  for (RankEntry& e : table) {
    if (!ReadRankEntry(entries, e)) break;
    sanitize(e);
  }
  ByteReader flag(bytes, kClearedOffset);
  int16_t c = 0;
  if (flag.I16(c)) cleared = c != 0;
  return bytes.size() >= SCORE_FILE_BYTES && n >= 0;
}

// Relies on the table being sorted from high to low. With 900, 700, 700, 500 a score of 700 gets
// index 3. Empty entries score 0, so a play scoring 0 doesn't rank even in an empty table.
int32_t RankInsertIndex(const RankList& table, float score) {
  for (int32_t i = 0; i < RANK_ENTRIES; i++)
    if (table[static_cast<size_t>(i)].Score < score) return i;
  return -1;
}

void InsertRankEntry(RankList& table, int32_t index, const RankEntry& entry) {
  if (index < 0 || index >= RANK_ENTRIES) return;
  // Runs from the bottom up so that each entry is copied before it is overwritten. The entry
  // argument must not refer to a slot below index, as the shift would change it before it is
  // stored.
  for (int32_t k = RANK_ENTRIES - 1; k > index; k--) table[static_cast<size_t>(k)] = table[static_cast<size_t>(k - 1)];
  table[static_cast<size_t>(index)] = entry;
}

void LoadScoreDat() {
  RankingState& r = ranking;
  // Cleared before the file is looked for, so a chart without a readable file doesn't show the
  // ranking of the chart loaded before it.
  r.RankTable = RankList{};
  r.ScorePlayCount = 0;
  r.ScoreCleared = false;
  const std::string path = FindScoreFile(chartPathAtCursor());
  if (path.empty()) return;  // a chart never played
  std::string bytes;
  const FileReadStatus st = ReadRegularFile(path, bytes, kMaxScoreFileBytes);
  if (st != FileReadStatus::Ok) {
    DebugLog("LoadScoreDat: " + path + ": " + FileReadStatusText(st), 0);
    return;
  }
  if (!ParseScoreFile(bytes, r.RankTable, r.ScorePlayCount, r.ScoreCleared))
    DebugLog("LoadScoreDat: " + path + ": damaged, read as far as it goes", 0);
}

void AddScoreDat() {
  RankingState& r = ranking;
  LibraryState& lib = library;
  // Done ahead of the ranking test, so a clear counts even with NoRanking set or a score too low
  // to rank.
  if (GaugeCleared(play.Gauge[0])) {
    r.ScoreCleared = true;
    if (lib.SongIndex >= 0 && static_cast<size_t>(lib.SongIndex) < lib.SongCleared.size())
      lib.SongCleared[static_cast<size_t>(lib.SongIndex)] = true;
  }
  // Stored scores are single floats; the play's score is compared as the
  // single float it will be stored as, so a tie is seen as one.
  const int32_t i = RankInsertIndex(r.RankTable, static_cast<float>(play.Score[0]));
  if (play.NoRanking || i < 0) return;
  RankEntry moved = r.RankTable[static_cast<size_t>(i)];
  // Opens the gap by doubling the entry at i: the old one moves down and its copy holds the place
  // until the name is known. DrawNameEntryFrame shows the current play in that row, so the copy
  // isn't seen.
  InsertRankEntry(r.RankTable, i, moved);
  const int32_t place = i + 1;
  r.EntrySuffix = place == 1 ? "st" : place == 2 ? "nd" : place == 3 ? "rd" : "th";
  r.EntryIndex = i;
  screenstate.ScreenMode = ModeNameEntry;
  // Nothing in this loop sets ScreenMode itself; it ends once something reached through the two
  // calls moves the mode away from ModeNameEntry.
  while (screenstate.ScreenMode == ModeNameEntry) {
    DrawNameEntryFrame();
    PresentFrame(false, false);
  }
  if (Len(replay.PlayerName) > 8) replay.PlayerName = Left(replay.PlayerName, 8);
  r.RankTable[static_cast<size_t>(i)] = MakeRankEntry(replay.PlayerName);
  r.EntryIndex = -1;
}

bool SaveScoreDat() {
  RankingState& r = ranking;
  const std::string chartPath = chartPathAtCursor();
  if (chartPath.empty()) {
    DebugLog("SaveScoreDat: no chart at the cursor", 0);
    return false;
  }
  // Raised before the write so that the file holds the new count. The table written is whatever
  // ranking holds, so this chart's scores must have been loaded first, or another chart's would be
  // stored under its path.
  r.ScorePlayCount = raisedCount(r.ScorePlayCount);
  std::string path = ScoreFilePath(chartPath);
  if (IsReadOnlyFolder(folderOf(chartPath))) {
    path = ReadOnlyScorePath(chartPath);
    MakeFolderPath(GetParentPath(path));
  }
  // Written from byte 0 over the old file: bytes past the 446 stay.
  if (!OverwriteFileAtomic(path, ScoreFileBytes(r.RankTable, r.ScorePlayCount, r.ScoreCleared))) {
    DebugLog("SaveScoreDat: cannot write " + path, 0);
    ShowMessage("Score File cannot be written!");
    return false;
  }
  return true;
}

void DrawNameEntryFrame() {
  const RankingState& r = ranking;
  const uint32_t now = timeGetTime();
  if (display.BackBuffer) display.BackBuffer->BltColorFill(&display.FullScreenRect, 0);
  DrawScrollingTiles();
  std::string& name = replay.PlayerName;
  // The name can grow between frames, so it is cut to 8 characters each time before it is drawn.
  if (Len(name) > 8) name = Left(name, 8);
  DrawSysText(10, 30, "YOU RANKED IN " + std::to_string(r.EntryIndex + 1) + r.EntrySuffix + " !", 0);
  static const struct { int32_t x; const char* text; } headings[] = {
      {20, "NO"}, {40, "NAME"}, {160, "SCORE"}, {240, "J-PTS"}, {290, "COMBO"}, {340, "HS"}, {370, "RHS"}, {420, "CLASS"}};
  for (const auto& h : headings) DrawSysText(h.x, 60, h.text, 0);
  const NumberFont& font = skin.NumberFonts[skin.ScorePos[0].Res];
  for (int32_t row = 0; row < RANK_ENTRIES; row++) {
    const int32_t y = 80 + 30 * row;
    DrawSysText(20, y, std::to_string(row + 1), 0);
    if (row == r.EntryIndex) {
      DrawSysText(40, y, name + ((now % 1000) > 500 ? "_" : ""), 0);
      const int32_t phase = static_cast<int32_t>(now % 200);
      // Integer steps fall from 5 to 0 and climb back every 200 ms: phase 0 gives 100 / 20 = 5,
      // phase 60 gives 40 / 20 = 2, phase 100 gives 0.
      DrawSysText(300, y, "<<<", static_cast<float>(std::abs(100 - phase) / 20));
      DrawSysText(340, y, "ENTER YOUR NAME", 0);
      // Score and points blink, left out for the last 50 ms of every half second.
      if (now % 500 < 450) {
        DrawNumber(font, 160, y, std::to_string(iround(play.Score[0])), 6);
        DrawSysText(240, y, Format(play.JPts[0], "00000"), 0);
      }
      continue;
    }
    const RankEntry& e = r.RankTable[static_cast<size_t>(row)];
    std::string stored = Left(e.PlayerName, 8);
    DrawSysText(40, y, stored, 0);
    DrawNumber(font, 160, y, std::to_string(iround(e.Score)), 6);
    DrawSysText(240, y, Format(e.JudgePoints, "00000"), 0);
    DrawSysText(290, y, Format(e.MaxCombo, "000"), 0);
    DrawSysText(340, y, Format(e.HiSpeed, "0.0") + "x", 0);
    DrawSysText(370, y, Format(e.RealHiSpeed, "0.0") + "x", 0);
    // Limited again here because entries made during this run don't pass through sanitize.
    DrawSysText(420, y, kClassNames[e.ClassIndex <= kLastClass ? e.ClassIndex : kLastClass], 0);
  }
}

}  // namespace kvt
