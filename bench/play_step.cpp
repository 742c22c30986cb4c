// Play speed: auto-plays (DEMO mode) a generated chart of about 60,000
// objects under a clock moved 1 ms per pass, as the play loop runs it, and
// prints the mean and worst time of one frame-step pass and of one
// judgement, and the wall time of the whole chart.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/common/settings.h"
#include "engine/chart.h"
#include "engine/common/log.h"
#include "engine/install_hooks.h"
#include "engine/judge.h"
#include "engine/load.h"
#include "engine/play_loop.h"
#include "engine/play_state.h"
#include "engine/play_step.h"
#include "game/install_hooks.h"
#include "net/install_hooks.h"
#include "platform/clock.h"
#include "screen/install_hooks.h"
#include "bench/bench_charts.h"

namespace {

using Clock = std::chrono::steady_clock;
double Us(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

using kvt::bench::GeneratedChart;

using kvt::bench::Stats;

}  // namespace

int main() {
  namespace fs = std::filesystem;
  kvt::InstallEngineHooks();
  kvt::InstallScreenHooks();
  kvt::InstallGameHooks();
  kvt::InstallNetHooks();
  fs::path dir = fs::temp_directory_path() / ("kvt_bench_play_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  kvt::SetDebugLogPath((dir / "debug.txt").string());
  kvt::settings.WAVLoadmode = 1;  // no media
  kvt::settings.BMPLoadmode = 1;
  kvt::settings.RealHiSpeed = 1.0f;
  kvt::settings.HiSpeed = 1.0f;
  kvt::settings.DEMOMode = true;
  kvt::settings.PlaySound = true;
  kvt::settings.PlayKeySound = true;

  const std::string text = GeneratedChart();
  const std::string path = (dir / "chart.bms").string();
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  if (kvt::BMSLoad(path) != 1) {
    std::printf("chart did not load\n");
    return 1;
  }
  const int32_t objects = kvt::chart.ObjCount;
  const int32_t notes = kvt::chart.TotalNotes[0];

  kvt::ClockSetManual(true);

  // The play loop's main loop: a pass per millisecond until every object has
  // been reached. Played three times; a pass's time is its least of the
  // three, so a preemption by another process does not count as a slow pass
  // while a pass that is slow every time (a log line written) does.
  constexpr int kRuns = 3;
  std::vector<double> best;
  double bestWallMs = 1e300, rawWorst = 0;
  long passes = 0;
  int32_t perfect = 0, playMs = 0;
  for (int run = 0; run < kRuns; run++) {
    kvt::ClockSet(1000);
    kvt::ResetPlayState();
    kvt::SeekPlayPosition(0, true);
    kvt::play.ChartPlaying = true;
    passes = 0;
    const auto wall0 = Clock::now();
    while (kvt::play.NextObjIndex < kvt::chart.ObjCount && passes < 100000000) {
      kvt::ClockAdvance(1);
      const auto t0 = Clock::now();
      kvt::ProcessPlayFrame();
      const double us = Us(t0, Clock::now());
      if (static_cast<size_t>(passes) < best.size()) best[static_cast<size_t>(passes)] = std::min(best[static_cast<size_t>(passes)], us);
      else best.push_back(us);
      rawWorst = std::max(rawWorst, us);
      passes++;
    }
    bestWallMs = std::min(bestWallMs, Us(wall0, Clock::now()) / 1000.0);
    perfect = kvt::play.JudgeCounts[0][0];
    playMs = kvt::play.PlayTimeMs;
  }
  Stats pass;
  long worstIndex = 0;
  for (size_t i = 0; i < best.size(); i++) {
    if (best[i] > pass.worst) worstIndex = static_cast<long>(i);
    pass.Add(best[i]);
  }

  // One judgement: every note judged once more, from its own position.
  Stats judge;
  kvt::ResetPlayState();
  for (int32_t i = 0; i < kvt::chart.ObjCount; i++) {
    const kvt::ObjRec& o = kvt::chart.ObjList[static_cast<size_t>(i)];
    if (o.Channel < 11 || o.Channel > 29) continue;
    kvt::play.PlayPosition = o.Position + 0.5;
    float d = 0;
    const auto t0 = Clock::now();
    kvt::JudgeNote(i, 0, false, d);
    judge.Add(Us(t0, Clock::now()));
  }

  std::printf("chart: %d objects, %d notes judged on player 1, %d PERFECT, %.1f s of play\n", objects, notes, perfect,
              playMs / 1000.0);
  std::printf("ProcessPlayFrame: %ld passes, mean %.3f us, worst %.1f us at %.3f s of play (target mean < 5 us,"
              " worst < 200 us); worst single measurement %.1f us\n",
              passes, pass.Mean(), pass.worst, static_cast<double>(worstIndex + 1) / 1000.0, rawWorst);
  std::printf("JudgeNote:        %ld calls, mean %.3f us, worst %.1f us\n", judge.n, judge.Mean(), judge.worst);
  std::printf("whole chart:      %.1f ms of wall time, best of %d (target < 1000 ms)\n", bestWallMs, kRuns);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
