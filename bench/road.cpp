// Song road speed: a decided chart of about 60,000 objects through the
// loading screen to the first frame of its play, on SDL's dummy video
// driver at 32 bits with the default skins and the real clock. Prints the
// time from the decision to the first play frame and how much of it lies
// beyond the loading screen's own half second.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/library/list_store.h"
#include "bench/bench_charts.h"
#include "engine/chart.h"
#include "engine/common/app_path.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/common/screen_state.h"
#include "engine/common/settings.h"
#include "engine/engine_hooks.h"
#include "engine/install_hooks.h"
#include "engine/load.h"
#include "engine/play_state.h"
#include "game/install_hooks.h"
#include "game/song_road.h"
#include "media/display.h"
#include "media/pictures.h"
#include "net/install_hooks.h"
#include "screen/install_hooks.h"
#include "screen/skin.h"

namespace {

using Clock = std::chrono::steady_clock;
// Milliseconds from a to b, with fractions; negative if b is the earlier.
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// These three are at file level because the PlayFrame hook below is a lambda without captures,
// kept as a plain function pointer, and can reach only such variables.
Clock::time_point firstFrame;
bool sawFrame = false;
void (*realPlayFrame)(int32_t) = nullptr;

}  // namespace

int main() {
  namespace fs = std::filesystem;
  kvt::InstallEngineHooks();
  kvt::InstallScreenHooks();
  kvt::InstallGameHooks();
  kvt::InstallNetHooks();
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("KVT_HEADLESS", "1", 1);
  fs::path dir = fs::temp_directory_path() / ("kvt_bench_road_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  kvt::SetDebugLogPath((dir / "debug.txt").string());

  // The benchmark lives in build/bench; the data folder is beside the program.
  std::string data = kvt::AppPath + "/_kvtfiles";
  if (!fs::exists(data)) {
    // AppPath itself is moved up, not just the local path, so that code building paths from
    // AppPath later on agrees with the folder found here.
    kvt::AppPath = fs::path(kvt::AppPath).parent_path().string();
    data = kvt::AppPath + "/_kvtfiles";
  }
  if (!kvt::FileExists(data + "/default.brd")) {
    std::printf("no default skin in %s\n", data.c_str());
    return 1;
  }
  kvt::LoadSettings();
  kvt::settings.Windowed = true;
  kvt::settings.ScreenColors = 3;
  kvt::settings.NOVSync = true;
  kvt::settings.SleepTime = 0;
  kvt::settings.SkinMapFile[0] = kvt::settings.SkinMapFile[1] = data + "/default.brd";
  kvt::settings.SkinMapFile[2] = data + "/default_dp.brd";
  kvt::InitDD();
  kvt::SetScreenMetrics();
  kvt::CreateSurfaces();
  if (!kvt::display.BackBuffer) {
    std::printf("no display\n");
    return 1;
  }
  kvt::loadSkin(kvt::settings.SkinMapFile[0]);
  kvt::LoadSS();

  const std::string text = kvt::bench::GeneratedChart();
  const std::string path = (dir / "chart.bms").string();
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  // A song list of one record that points at the generated chart, with the index on it, stands in
  // for the player's choice.
  kvt::SongRecord song;
  song.Path = path;
  song.Title = "Generated";
  song.Player = 3;
  kvt::library.SongList = {song};
  kvt::library.SongCount = 0;
  kvt::library.SongIndex = 0;

  // The first play frame ends the play; the result screen waits for a key
  // and is left out.
  realPlayFrame = kvt::enginehooks.screen.PlayFrame;
  // Draws the first frame of a run through the real function and stamps it afterwards, so the
  // drawing is part of the measured time. Later calls in the same run draw nothing and only ask
  // again for the play to quit.
  kvt::enginehooks.screen.PlayFrame = [](int32_t next) {
    if (!sawFrame) {
      realPlayFrame(next);
      firstFrame = Clock::now();
      sawFrame = true;
    }
    kvt::play.QuitPlay = true;
  };
  kvt::roadcalls.ShowResult = [] {};
  Clock::time_point loadStart, loadEnd;
  // Wraps the real load with two stamps and passes its result through unchanged. The captured
  // variables live in main, so this hook must not be called after main returns.
  kvt::roadcalls.BMSLoad = [&](const std::string& p) {
    loadStart = Clock::now();
    const int32_t r = kvt::BMSLoad(p);
    loadEnd = Clock::now();
    return r;
  };

  constexpr int kRuns = 5;
  std::vector<double> total, beyond, load, after;
  int32_t objects = 0;
  for (int run = 0; run < kRuns; ++run) {
    // Cleared before each run; left set, the hook would skip the drawing and firstFrame would keep
    // the previous run's time.
    sawFrame = false;
    kvt::screenstate.ScreenMode = kvt::ModeSongSelect;
    // Set again for each run, just before the call that acts on the end of the fade, and before
    // the clock is read.
    kvt::play.FadeEndPending = 1;
    const auto decided = Clock::now();
    // Loading, the first frame and the end of the play all happen inside this one call, so
    // sawFrame can be checked as soon as it returns.
    kvt::FadeEndSubject();
    if (!sawFrame) {
      std::printf("the play never showed a frame\n");
      return 1;
    }
    objects = kvt::chart.ObjCount;
    total.push_back(Ms(decided, firstFrame));
    // Takes off the loading screen's fixed half second: a total of 620 ms leaves 120 ms beyond it.
    beyond.push_back(Ms(decided, firstFrame) - 500.0);
    load.push_back(Ms(loadStart, loadEnd));
    // Together with the load this does not make up the total, as the time from the decision to the
    // start of the load is in neither.
    after.push_back(Ms(loadEnd, firstFrame));
  }
  // Takes a copy, so sorting leaves the caller's runs in order. With five runs the median is
  // element 2; an empty list is not allowed.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  auto worst = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
  std::printf("chart: %d objects (after the last run's unload); %d runs\n", objects, kRuns);
  std::printf("decision to first play frame: median %.1f ms, worst %.1f ms\n", median(total), worst(total));
  std::printf("beyond the 500 ms loading screen: median %.1f ms, worst %.1f ms (target < 300 ms)\n", median(beyond),
              worst(beyond));
  // Each median is taken on its own, so the two may come from different runs.
  std::printf("  of which the chart load %.1f ms, load end to first frame %.1f ms (medians)\n", median(load),
              median(after));
  kvt::TermDD();
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
