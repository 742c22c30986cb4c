// Input latency: the 60,000-object chart plays in the real play loop with
// NoVSync on SDL's dummy video driver while a second thread pushes key
// events through SDL at random moments. Prints the mean and worst time from
// an event's push to the judgement of the note it hit (the return of the
// ButtonDown that called JudgeNote for it), and how many pushes judged a
// note. A press that came before its note's window judges nothing and is
// not counted.
#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/key_map.h"
#include "bench/bench_charts.h"
#include "engine/chart.h"
#include "engine/common/app_path.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/common/settings.h"
#include "engine/load.h"
#include "engine/play_loop.h"
#include "engine/play_state.h"
#include "game/key_routing.h"
#include "engine/common/screen_state.h"
#include "media/display.h"
#include "media/input.h"
#include "media/sound_device.h"
#include "platform/clock.h"
#include "platform/keycodes.h"
#include "screen/skin.h"

namespace {

using Clock = std::chrono::steady_clock;
int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Lane index to the SDL key of the default key map.
const SDL_Scancode kLaneKeys[kvt::NUM_LANES] = {
    SDL_SCANCODE_Z, SDL_SCANCODE_S, SDL_SCANCODE_X, SDL_SCANCODE_D, SDL_SCANCODE_C, SDL_SCANCODE_SPACE,
    SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_F, SDL_SCANCODE_V, SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_N, SDL_SCANCODE_J,
    SDL_SCANCODE_M, SDL_SCANCODE_K, SDL_SCANCODE_COMMA, SDL_SCANCODE_L, SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_PERIOD,
    SDL_SCANCODE_RETURN};

// What the play thread publishes for the pusher: the key of a lane whose
// armed note is inside its judge window now (none: -1).
std::atomic<int> g_readyKey{-1};
// The push in flight: its key code and time.
std::atomic<int> g_pushedCode{-1};
std::atomic<int64_t> g_pushedAt{0};
std::atomic<bool> g_stop{false};

kvt::bench::Stats g_latency;
std::vector<double> g_samples;
long g_pushes = 0, g_unjudged = 0;

int32_t judgedTotal() {
  int32_t n = 0;
  for (auto& p : kvt::play.JudgeCounts)
    for (int32_t c : p) n += c;
  return n;
}

void timedButtonDown(int16_t& code) {
  int16_t raw = code;
  int32_t before = judgedTotal();
  kvt::ButtonDown(code);
  if (raw != g_pushedCode.load()) return;
  int64_t t = nowNs();
  g_pushedCode = -1;
  if (judgedTotal() > before) {
    double us = static_cast<double>(t - g_pushedAt.load()) / 1000.0;
    g_latency.Add(us);
    g_samples.push_back(us);
  }
  else
    g_unjudged++;
}
void buttonUp(int16_t& code) { kvt::ButtonUp(code); }
int32_t screenMode() { return kvt::screenstate.ScreenMode; }
void inputEvent(int32_t) { kvt::InputEvent_Game(); }

// Each pass: the lane whose next note is nearest and inside 12 units.
void publishReadyLane() {
  int best = -1;
  double bestD = 1e9;
  for (int i = 0; i < kvt::NUM_LANES; i++) {
    int32_t n = kvt::play.LaneNextNote[static_cast<size_t>(i)];
    if (n < 0 || n >= kvt::chart.ObjCount || kLaneKeys[i] == SDL_SCANCODE_UNKNOWN) continue;
    double d = std::abs(kvt::chart.ObjList[static_cast<size_t>(n)].Position - kvt::play.PlayPosition);
    if (d < bestD && d < 12) {
      bestD = d;
      best = i;
    }
  }
  g_readyKey = best < 0 ? -1 : static_cast<int>(kLaneKeys[best]);
}

void pusher() {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> wait(5, 40);
  while (!g_stop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(wait(rng)));
    int key = g_readyKey.load();
    if (key < 0 || g_pushedCode.load() != -1) continue;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(key);
    g_pushedCode = kvt::ScanCodeFromSdl(key);
    g_pushedAt = nowNs();
    SDL_PushEvent(&e);
    g_pushes++;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
  }
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("KVT_HEADLESS", "1", 1);
  int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
  fs::path dir = fs::temp_directory_path() / ("kvt_bench_input_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  kvt::SetDebugLogPath((dir / "debug.txt").string());
  std::string data = kvt::AppPath + "/_kvtfiles";
  if (!fs::exists(data)) data = fs::path(kvt::AppPath).parent_path().string() + "/_kvtfiles";
  const std::string skinPath = data + "/default.brd";
  if (!kvt::FileExists(skinPath)) {
    std::printf("no default skin at %s\n", skinPath.c_str());
    return 1;
  }
  kvt::settings.WAVLoadmode = 1;  // no media
  kvt::settings.BMPLoadmode = 1;
  kvt::settings.RealHiSpeed = 1.0f;
  kvt::settings.HiSpeed = 1.0f;
  kvt::settings.NOVSync = true;
  kvt::settings.Windowed = true;
  kvt::settings.UserPlay = true;  // lanes are armed for the player
  kvt::settings.ShowGauge = true;
  kvt::settings.ScreenColors = 3;
  for (auto& s : kvt::settings.SkinMapFile) s = skinPath;
  kvt::settings.brd = skinPath;

  kvt::InitDX();
  kvt::InitDD();
  kvt::SetScreenMetrics();
  kvt::CreateSurfaces();
  if (!kvt::display.BackBuffer) {
    std::printf("no display\n");
    return 1;
  }
  kvt::loadSkin(skinPath);
  kvt::keymap.KeyFunctionMap = kvt::DefaultKeyMap();
  kvt::inputhooks.ButtonDown = timedButtonDown;
  kvt::inputhooks.ButtonUp = buttonUp;
  kvt::inputhooks.ScreenMode = screenMode;
  kvt::inputhooks.InputEvent = inputEvent;
  kvt::InitDI_Keyboard(0);

  const std::string text = kvt::bench::GeneratedChart();
  const std::string path = (dir / "chart.bms").string();
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  if (kvt::BMSLoad(path) != 1) {
    std::printf("chart did not load\n");
    return 1;
  }
  std::printf("chart: %d objects; playing %d s with NoVSync on the dummy video driver\n", kvt::chart.ObjCount,
              seconds);

  static uint32_t until;
  until = kvt::timeGetTime() + static_cast<uint32_t>(seconds) * 1000u;
  static long frames = 0;
  kvt::SetPlayLoopPassHook([] {
    frames++;
    publishReadyLane();
    if (static_cast<int32_t>(kvt::timeGetTime() - until) >= 0) kvt::play.QuitPlay = true;
  });
  std::thread t(pusher);
  kvt::ResetPlayState();
  kvt::SeekPlayPosition(0, false);
  kvt::PlayLoop();
  g_stop = true;
  t.join();

  std::printf("passes: %ld (%.0f per second)\n", frames, static_cast<double>(frames) / seconds);
  std::printf("key presses pushed: %ld; judged a note: %ld; judged nothing: %ld\n", g_pushes, g_latency.n,
              g_unjudged);
  std::sort(g_samples.begin(), g_samples.end());
  double p99 = g_samples.empty() ? 0 : g_samples[g_samples.size() * 99 / 100];
  std::printf("push to judgement: mean %.3f ms, 99th percentile %.3f ms, worst %.3f ms "
              "(target: mean under 1 ms, worst under 3 ms)\n",
              g_latency.Mean() / 1000.0, p99 / 1000.0, g_latency.worst / 1000.0);
  kvt::TermDX();
  fs::remove_all(dir);
  return 0;
}
