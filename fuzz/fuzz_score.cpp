// Fuzz target: any bytes as a score file. Parsed directly, then loaded
// through the score file of a chart at the cursor, saved back and loaded
// again: what a damaged file gives must survive its own round trip.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/library/list_store.h"
#include "app/score_files.h"
#include "engine/common/app_path.h"
#include "engine/common/log.h"

namespace {
std::string g_dir, g_chart, g_score;

bool sameNumbers(const kvt::RankList& a, const kvt::RankList& b) {
  for (size_t i = 0; i < a.size(); i++) {
    if (a[i].Score != b[i].Score || a[i].JudgePoints != b[i].JudgePoints || a[i].MaxCombo != b[i].MaxCombo ||
        a[i].ClassIndex != b[i].ClassIndex || a[i].Cleared != b[i].Cleared)
      return false;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kvt;
  SetDebugLogPath("/dev/null");
  char tmpl[] = "/tmp/kvt_fuzz_score_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  g_dir = tmpl;
  AppPath = g_dir;
  g_chart = g_dir + "/song.bms";
  g_score = g_dir + "/song.ksd";
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kvt;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  RankList table{};
  int32_t count = 0;
  bool cleared = false;
  ParseScoreFile(bytes, table, count, cleared);
  if (count < 0) std::abort();
  for (const RankEntry& e : table)
    if (!std::isfinite(e.Score) || !std::isfinite(e.JudgePoints) || e.ClassIndex > 7) std::abort();
  RankList again{};
  int32_t count2 = 0;
  bool cleared2 = false;
  if (!ParseScoreFile(ScoreFileBytes(table, count, cleared), again, count2, cleared2)) std::abort();
  if (count2 != count || cleared2 != cleared || !sameNumbers(table, again)) std::abort();

  // The same bytes as the file of the chart at the cursor.
  ranking = RankingState{};
  ResetLibrary();
  library.SongList = {SongRecord{}};
  library.SongList[0].Path = g_chart;
  library.SongCount = 0;
  library.SongCleared = {false};
  library.SongHasRecord = {false};
  FILE* f = std::fopen(g_score.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  LoadScoreDat();
  const int32_t loaded = ranking.ScorePlayCount;
  SaveScoreDat();
  LoadScoreDat();
  if (ranking.ScorePlayCount != (loaded < INT32_MAX ? loaded + 1 : loaded)) std::abort();
  return 0;
}
