// Chart preview speed: the cursor comes to rest on a chart of about 60,000
// objects, with a short sound file for each of its 255 sounds, on SDL's
// dummy audio driver and the real clock. Prints the time from the end of
// the preview delay (the delay timer firing) to the play step that sounds
// the chart's first sound: the light load, the one-beat preload and the
// first tick of the preview.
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
#include "engine/chart_sounds.h"
#include "engine/play_loop.h"
#include "engine/common/log.h"
#include "engine/common/screen_state.h"
#include "engine/common/settings.h"
#include "engine/install_hooks.h"
#include "engine/play_state.h"
#include "engine/play_step.h"
#include "game/install_hooks.h"
#include "game/preview.h"
#include "media/sound_device.h"
#include "net/install_hooks.h"
#include "platform/pump.h"
#include "screen/install_hooks.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// 0.2 s of a 16-bit mono tone at 44.1 kHz.
std::string ShortWav() {
  const uint32_t frames = 8820, bytes = frames * 2;
  std::string w = "RIFF";
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) w += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  auto u16 = [&](uint16_t v) {
    w += static_cast<char>(v & 0xff);
    w += static_cast<char>(v >> 8);
  };
  u32(36 + bytes);
  w += "WAVEfmt ";
  u32(16), u16(1), u16(1), u32(44100), u32(88200), u16(2), u16(16);
  w += "data";
  u32(bytes);
  for (uint32_t i = 0; i < frames; ++i) u16(static_cast<uint16_t>((i % 100 < 50) ? 3000 : -3000));
  return w;
}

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
  fs::path dir = fs::temp_directory_path() / ("kvt_bench_preview_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  kvt::SetDebugLogPath((dir / "debug.txt").string());

  const std::string text = kvt::bench::GeneratedChart();
  const std::string path = (dir / "chart.bms").string();
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  const std::string wav = ShortWav();
  for (int i = 1; i < 256; ++i)
    std::ofstream(dir / ("s" + std::to_string(i) + ".wav"), std::ios::binary)
        .write(wav.data(), static_cast<std::streamsize>(wav.size()));

  kvt::LoadSettings();
  kvt::InitDS(0);
  kvt::settings.BMSPreview = 1;
  kvt::SongRecord song;
  song.Path = path;
  song.Title = "Generated";
  song.Player = 3;
  kvt::library.SongList = {song};
  kvt::library.SongCount = 0;
  kvt::library.SongIndex = 0;

  // The first sounding object, and the play step that reaches it.
  int32_t first = -1, loadedSounds = 0;
  kvt::previewcalls.LoadWav = [&](int32_t id) {
    loadedSounds++;
    kvt::LoadWav(id);
  };

  constexpr int kRuns = 5;
  std::vector<double> total;
  int32_t objects = 0;
  for (int run = 0; run < kRuns; ++run) {
    kvt::screenstate.ScreenMode = kvt::ModeSongSelect;
    kvt::play.ChartPlaying = false;
    kvt::play.QuitPlay = false;
    loadedSounds = 0;
    bool sounded = false;
    Clock::time_point firstSound;
    kvt::previewcalls.ProcessPlayFrame = [&] {
      kvt::ProcessPlayFrame();
      if (!sounded && first >= 0 && kvt::play.NextObjIndex > first) {
        sounded = true;
        firstSound = Clock::now();
        kvt::play.QuitPlay = true;
      }
    };
    kvt::previewcalls.SeekPlayPosition = [&](int32_t at, bool byPosition) {
      for (int32_t i = 0; i < kvt::chart.ObjCount; ++i)
        if (kvt::chart.ObjList[static_cast<size_t>(i)].Position >= at) {
          first = i;
          break;
        }
      kvt::SeekPlayPosition(at, byPosition);
    };
    // The delay has run out: its timer fires now.
    const auto rested = Clock::now();
    kvt::timPlayCurSong_Timer();
    objects = kvt::chart.ObjCount;
    const auto until = rested + std::chrono::seconds(5);
    while (!sounded && Clock::now() < until) {
      kvt::DoEvents();
      ::usleep(1000);
    }
    if (!sounded) {
      std::printf("the preview never sounded\n");
      return 1;
    }
    total.push_back(Ms(rested, firstSound));
    // Let the stop run.
    for (int i = 0; i < 30; ++i) {
      kvt::DoEvents();
      ::usleep(1000);
    }
  }
  std::sort(total.begin(), total.end());
  std::printf("chart: %d objects, %d sounds loaded before the start; %d runs\n", objects, loadedSounds, kRuns);
  std::printf("delay end to first previewed sound: median %.1f ms, worst %.1f ms (target < 200 ms)\n",
              total[total.size() / 2], total.back());
  kvt::TermDS();
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
