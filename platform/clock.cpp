#include "platform/clock.h"

#include <chrono>
#include <exception>
#include <random>
#include <thread>

namespace kvt {
namespace {
struct ClockState {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  bool manual = false;
  uint32_t manualNow = 0;
  std::mt19937 gen{12345u};
  std::function<double()> rndHook;
};
ClockState& cs() {
  static ClockState s;
  return s;
}
}  // namespace

uint32_t timeGetTime() {
  ClockState& s = cs();
  if (s.manual) return s.manualNow;
  auto d = std::chrono::steady_clock::now() - s.start;
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

void Sleep(uint32_t ms) {
  ClockState& s = cs();
  if (s.manual) {
    s.manualNow += ms;
    return;
  }
  if (ms) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void ClockSetManual(bool manual) {
  ClockState& s = cs();
  if (manual && !s.manual) s.manualNow = timeGetTime();
  s.manual = manual;
}
bool ClockIsManual() { return cs().manual; }
void ClockSet(uint32_t ms) { cs().manualNow = ms; }
void ClockAdvance(uint32_t ms) { cs().manualNow += ms; }

double rnd() {
  ClockState& s = cs();
  if (s.rndHook) return s.rndHook();
  // 53 random bits give a double uniformly in [0, 1) that never reaches 1.
  uint64_t hi = s.gen() >> 5, lo = s.gen() >> 6;
  return (static_cast<double>(hi) * 67108864.0 + static_cast<double>(lo)) * (1.0 / 9007199254740992.0);
}
void Randomize(uint32_t seed) { cs().gen.seed(seed); }
void RandomizeFromClock() {
  // A test holds the clock and so the draws. Otherwise the program's own
  // clock starts at 0 with every run and would give every run the same
  // draws: the system's random source and the time of day seed it instead.
  if (cs().manual) {
    Randomize(cs().manualNow);
    return;
  }
  uint32_t seed = static_cast<uint32_t>(
      std::chrono::system_clock::now().time_since_epoch().count() * 0x9E3779B97F4A7C15ull >> 32);
  try {
    std::random_device dev;
    seed ^= dev();
  } catch (const std::exception&) {
    // No system random source: the time of day alone.
  }
  Randomize(seed);
}
void RndSetHook(std::function<double()> hook) { cs().rndHook = std::move(hook); }

}  // namespace kvt
