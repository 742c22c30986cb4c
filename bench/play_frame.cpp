// Play-screen speed: auto-plays a generated chart of about 60,000 objects
// with the default skin through the frame step, PlayFrame and PresentFrame
// on SDL's dummy video driver at 32 bits, under a clock moved one 60 Hz
// frame per pass, at hi-speed 1 and 4, and prints the mean and worst time
// of one frame (each frame's least of three runs).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/common/settings.h"
#include "engine/common/app_path.h"
#include "engine/chart.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/load.h"
#include "engine/play_loop.h"
#include "engine/play_state.h"
#include "engine/play_step.h"
#include "engine/common/screen_state.h"
#include "engine/install_hooks.h"
#include "game/install_hooks.h"
#include "media/display.h"
#include "net/install_hooks.h"
#include "platform/clock.h"
#include "screen/install_hooks.h"
#include "screen/play_frame.h"
#include "screen/skin.h"
#include "bench/bench_charts.h"

namespace {

using Clock = std::chrono::steady_clock;
double Us(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

using kvt::bench::GeneratedChartOneSide;

constexpr int kRuns = 3;

using kvt::bench::Stats;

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
  fs::path dir = fs::temp_directory_path() / ("kvt_bench_frame_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  kvt::SetDebugLogPath((dir / "debug.txt").string());

  // The benchmark lives in build/bench; the data folder is beside the program.
  std::string data = kvt::DataFolder();
  if (!fs::exists(data)) data = fs::path(kvt::AppPath).parent_path().string() + "/_kvtfiles";
  const std::string skinPath = data + "/default.brd";
  if (!kvt::FileExists(skinPath)) {
    std::printf("no default skin at %s\n", skinPath.c_str());
    return 1;
  }

  kvt::settings.WAVLoadmode = 1;  // no media
  kvt::settings.BMPLoadmode = 1;
  kvt::settings.RealHiSpeed = 1.0f;
  kvt::settings.DEMOMode = true;
  kvt::settings.PlaySound = kvt::settings.PlayKeySound = false;
  kvt::settings.NOVSync = true;
  kvt::settings.SleepTime = 0;
  kvt::settings.ScreenColors = 3;  // 32 bits
  for (auto& s : kvt::settings.SkinMapFile) s = skinPath;
  kvt::screenstate.ScreenMode = kvt::ModePlay;

  const std::string text = GeneratedChartOneSide();
  const std::string path = (dir / "chart.bms").string();
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));

  // A window of the frame's own size, whose surface is 32 bits; and desktop
  // full screen at 32 bits, where the dummy driver's desktop is larger than
  // the frame, so every frame is also scaled up on presentation.
  for (bool windowed : {true, false}) {
    kvt::settings.Windowed = windowed;
    kvt::InitDD();
    kvt::SetScreenMetrics();
    kvt::CreateSurfaces();
    if (!kvt::display.BackBuffer) {
      std::printf("no display\n");
      return 1;
    }
    kvt::loadSkin(skinPath);
    if (kvt::BMSLoad(path) != 1) {
      std::printf("chart did not load\n");
      return 1;
    }
    std::printf("%s, back buffer %d bits; chart: %d objects\n", windowed ? "window 640 x 480" : "desktop full screen",
                kvt::display.BackBuffer->BitsPerPixel(), kvt::chart.ObjCount);

    kvt::ClockSetManual(true);
    for (float hiSpeed : {1.0f, 4.0f}) {
      kvt::settings.HiSpeed = hiSpeed;
      // The play is the same frame for frame in every run (the clock is
      // ours), so a frame's time is its least of three runs: what other
      // programs on the machine take is left out. The worst raw time is
      // printed too.
      std::vector<double> best;
      double rawWorst = 0, wallS = 0;
      int32_t judged = 0;
      for (int run = 0; run < kRuns; ++run) {
        kvt::ClockSet(1000);
        kvt::ResetPlayState();
        kvt::SeekPlayPosition(0, true);
        kvt::play.ChartPlaying = true;
        kvt::play.TransitionState = kvt::TRANS_NONE;
        // The ready phase: a second of frames on the stopped chart, as the
        // play loop shows them before the play starts.
        for (int i = 0; i < 60; ++i) {
          kvt::ClockAdvance(16);
          kvt::PlayFrame(0);
        }
        kvt::SeekPlayPosition(0, true);
        size_t n = 0;
        const auto wall0 = Clock::now();
        while (kvt::play.NextObjIndex < kvt::chart.ObjCount && n < 1000000) {
          kvt::ClockAdvance(n % 3 == 2 ? 16 : 17);
          const auto t0 = Clock::now();
          kvt::ProcessPlayFrame();
          const double us = Us(t0, Clock::now());
          if (best.size() <= n) best.push_back(us);
          best[n] = std::min(best[n], us);
          rawWorst = std::max(rawWorst, us);
          n++;
        }
        wallS = Us(wall0, Clock::now()) / 1e6;
        judged = kvt::play.JudgeCounts[0][0] + kvt::play.JudgeCounts[0][1] + kvt::play.JudgeCounts[0][2];
      }
      Stats frame;
      size_t worstAt = 0;
      for (size_t i = 0; i < best.size(); ++i) {
        if (best[i] > frame.worst) worstAt = i;
        frame.Add(best[i]);
      }
      std::printf("  hi-speed %.0f: %ld frames (%.1f s of play), one frame (frame step, PlayFrame, PresentFrame)"
                  " mean %.3f ms, worst %.3f ms at frame %zu (target mean < 1 ms, worst < 5 ms); worst single"
                  " measurement %.3f ms; %d notes judged; wall %.1f s a run\n",
                  hiSpeed, frame.n, kvt::play.PlayTimeMs / 1000.0, frame.Mean() / 1000.0, frame.worst / 1000.0,
                  worstAt, rawWorst / 1000.0, judged, wallS);
    }
    kvt::TermDD();
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
