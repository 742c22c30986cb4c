// Fuzz target: any bytes as a replay record file. Parsed directly; then
// loaded for a chart whose id matches, so every check past the chart test
// is reached, and a loaded record is saved and parsed again.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/chart.h"
#include "engine/common/app_path.h"
#include "engine/common/log.h"
#include "engine/common/settings.h"
#include "engine/play_state.h"
#include "engine/replay.h"
#include "platform/file_io.h"

namespace {
std::string g_dir, g_path, g_copy;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kvt;
  SetDebugLogPath("/dev/null");
  // mkdtemp writes the generated name over the X characters, so this has to be a writable array
  // and not a pointer to a literal.
  char tmpl[] = "/tmp/kvt_fuzz_replay_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  g_dir = tmpl;
  AppPath = g_dir;
  g_path = g_dir + "/song.kpd";
  g_copy = g_dir + "/copy.kpd";
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kvt;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  LoadedPlayRecord rec;
  const PlayRecordCheck check = ParsePlayRecordFile(bytes, rec);
  if (check == PlayRecordCheck::Ok) {
    if (rec.EventCount < 0 || rec.EventCount >= REPLAY_CAPACITY) std::abort();
    // EventCount is the last index, not the number of entries: a record with EventCount 3 must
    // carry 4 events, 0 to 3.
    if (rec.Events.size() != static_cast<size_t>(rec.EventCount) + 1) std::abort();
    // Written as a negated comparison so that NaN, which is not greater than 0, aborts as well.
    if (!(rec.Result.RealHiSpeed > 0)) std::abort();
  }

  // The loader works on these globals, so they start fresh each run and a finding depends on this
  // input alone.
  chart = ChartData{};
  play = PlayState{};
  replay = ReplayState{};
  settings = Settings{};
  options = ReadOptions{};
  // The chart takes its id from the input's own first four bytes, which makes the id test pass; a
  // shorter input leaves the default id.
  if (size >= 4) std::memcpy(&chart.ChartID, data, 4);
  chart.ChartHeader.BPM = 130;
  FILE* f = std::fopen(g_path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  const bool loaded = LoadUserRec(g_path);
  // Loading from disk must accept exactly the inputs that the direct parse accepted, so a
  // difference either way aborts.
  if (loaded != (check == PlayRecordCheck::Ok)) std::abort();
  if (!loaded) return 0;
  if (!std::isfinite(settings.RealHiSpeed) || settings.RealHiSpeed <= 0) std::abort();
  if (replay.PlayRecordEventCount > 0) {
    if (!SaveUserRec(g_copy)) std::abort();
    std::string back;
    if (ReadRegularFile(g_copy, back) != FileReadStatus::Ok) std::abort();
    LoadedPlayRecord again;
    if (ParsePlayRecordFile(back, again) != PlayRecordCheck::Ok) std::abort();
    // The event count has to survive saving and parsing; the events themselves are not compared
    // here.
    if (again.EventCount != rec.EventCount) std::abort();
  }
  return 0;
}
