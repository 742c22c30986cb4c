#include "engine/play_effects.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/common/settings.h"
#include "engine/chart.h"
#include "engine/common/log.h"
#include "engine/common/numbers.h"
#include "engine/common/numfmt.h"
#include "engine/play_state.h"
#include "engine/chart_sounds.h"
#include "engine/play_tempo.h"
#include "engine/wav_control.h"
#include "media/present.h"
#include "platform/clock.h"
#include "platform/pump.h"

namespace kvt {

PlayEffects effects;

namespace {

constexpr int32_t TEMPO_DOWN_MS = 4000;
constexpr int32_t SPEED_UP_MS = 8000;
constexpr int32_t TEMPO_UP_MS = 4000;
constexpr int32_t SHUFFLE_MS = 10000;

// Milliseconds from a to b on the wrapping 32-bit clock.
int32_t elapsed(int32_t from, int32_t to) {
  return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

// Moves shown toward target by factor of the distance, and onto it once
// within 0.1. A factor above 1 (a frame rate below the easing rate) would
// overshoot further each step and run away, so one step goes at most all
// the way.
template <typename T>
void ease(T& shown, T target, double factor) {
  if (shown == target) return;
  factor = std::min(factor, 1.0);
  shown = static_cast<T>(shown + (target - shown) * factor);
  if (std::fabs(static_cast<double>(target) - static_cast<double>(shown)) < 0.1) shown = target;
}

void easeDisplays() {
  const double fps = present.FrameRate;
  if (!(fps > 1.0) || !std::isfinite(fps)) return;
  const double dt = 1.0 / fps;
  for (int p = 0; p < 2; p++) {
    ease(play.GaugeDisplay[p], play.Gauge[p], dt * 10);
    ease(play.ScoreDisplay[p], play.Score[p], dt * 18);
    ease(play.JPtsDisplay[p], static_cast<double>(play.JPts[p]), dt * 18);
  }
}

void glideHiSpeed() {
  if (effects.SpeedTarget == 0) return;
  settings.HiSpeed += (effects.SpeedTarget - settings.HiSpeed) * 0.1f;
  if (std::fabs(effects.SpeedTarget - settings.HiSpeed) < 0.001f) {
    settings.HiSpeed = effects.SpeedTarget;
    effects.SpeedTarget = 0;
  }
}

// The attack's time, held inside its run: a late step must not carry the
// tempo below 0 (the scroll would run backwards) or past its peak.
double attackMs(int32_t t, int32_t length) { return static_cast<double>(std::clamp(t, 0, length)); }

void recover() {
  if (settings.RealHiSpeed != 1.0f) {
    settings.RealHiSpeed += (1.0f - settings.RealHiSpeed) * 0.1f;
    if (std::fabs(1.0f - settings.RealHiSpeed) < 0.1f) settings.RealHiSpeed = 1.0f;
    ChangeBPM(play.CurrentBPM);
  }
  if (settings.RealHiSpeed == 1.0f) effects.AttackType = ATTACK_NONE;
}

void attackStep(int32_t t) {
  switch (effects.AttackType) {
    case ATTACK_RECOVERY:
      recover();
      break;
    case ATTACK_TEMPO_DOWN:
      settings.RealHiSpeed = static_cast<float>((2000 - attackMs(t, TEMPO_DOWN_MS)) / 2000 + 1);
      ChangeBPM(play.CurrentBPM);
      ShowMessage("< T E M P O D O W N [" + Format(settings.RealHiSpeed, "0.0") + "] >");
      if (t > TEMPO_DOWN_MS) effects.AttackType = ATTACK_RECOVERY;
      break;
    case ATTACK_SPEED_UP:
      if (effects.SpeedTarget == 0) effects.SpeedTarget = settings.HiSpeed;
      settings.HiSpeed = static_cast<float>(effects.SpeedTarget * (attackMs(t, SPEED_UP_MS) / 4000 + 1));
      ChangeBPM(play.CurrentBPM);
      ShowMessage("< S P E E D U P [" + Format(settings.HiSpeed, "0.0") + "] >");
      if (t > SPEED_UP_MS) effects.AttackType = ATTACK_RECOVERY;
      break;
    case ATTACK_TEMPO_UP:
      settings.RealHiSpeed = static_cast<float>((attackMs(t, TEMPO_UP_MS) - 1000) / 2000 + 1);
      ChangeBPM(play.CurrentBPM);
      ShowMessage("< T E M P O U P [" + Format(settings.RealHiSpeed, "0.0") + "] >");
      if (t > TEMPO_UP_MS) effects.AttackType = ATTACK_RECOVERY;
      break;
    case ATTACK_SHUFFLE:
      ShuffleLanes();
      ShowMessage("< S H F F U L E ! >");
      if (t > SHUFFLE_MS) effects.AttackType = ATTACK_RECOVERY;
      break;
    case ATTACK_BREAK:
      // The freeze's end lets the play go on and clears the attack.
      if (!play.Frozen) SuddenDeathFreeze();
      ShowMessage("< B R E A K >");
      break;
    default:
      break;
  }
}

// Player 1's key lanes: channels 11..15, 18, 19 (16 is the scratch).
constexpr int32_t LANE_FIRST = CH_P1_FIRST;
constexpr int32_t LANE_LAST = CH_P1_LAST;
bool isKeyLane(int32_t c) {
  return c >= LANE_FIRST && c <= LANE_LAST && c != CH_P1_SCRATCH && c != CH_P1_SCRATCH_RIGHT;
}

struct LaneMemory {
  bool given[9] = {};
  int32_t position[9] = {};
  bool free(int32_t c, int32_t pos) const {
    const int i = c - LANE_FIRST;
    return isKeyLane(c) && !(given[i] && position[i] == pos);
  }
};

int32_t drawLaneChannel() {
  const int32_t c = static_cast<int32_t>(rnd() * 9) + LANE_FIRST;
  return std::clamp(c, LANE_FIRST, LANE_LAST);
}

// A lane for a note at pos: uniform over the key lanes not yet given a note
// of that position. When all seven are taken (two notes on one lane at one
// position) any key lane will do.
int32_t pickLane(const LaneMemory& m, int32_t pos) {
  bool anyFree = false;
  for (int32_t c = LANE_FIRST; c <= LANE_LAST; c++) anyFree = anyFree || m.free(c, pos);
  auto fits = [&](int32_t c) { return anyFree ? m.free(c, pos) : isKeyLane(c); };
  for (int draws = 0; draws < 1000; draws++) {
    const int32_t c = drawLaneChannel();
    if (fits(c)) return c;
  }
  // Only a random source stuck on one value gets here.
  for (int32_t c = LANE_FIRST; c <= LANE_LAST; c++)
    if (fits(c)) return c;
  return LANE_FIRST;
}

}  // namespace

void UpdatePlayEffects(uintptr_t window, uint32_t, uint32_t timerId, uint32_t) {
  const int32_t now = static_cast<int32_t>(timeGetTime());
  const int32_t t = elapsed(effects.AttackTime, now);
  easeDisplays();
  glideHiSpeed();
  attackStep(t);
  if (play.QuitPlay || !play.ChartPlaying) KillTimer(window, timerId);
}

void ShuffleLanes() {
  const float hs = settings.HiSpeed;
  // No hi-speed, no screen height to measure: leave the lanes alone.
  if (!(hs > 0) || !std::isfinite(hs)) return;
  const double offScreen = play.PlayPosition + 256.0 / hs;
  const double stopAt = play.PlayPosition + 384.0;
  const int32_t count = std::min(chart.ObjCount, static_cast<int32_t>(chart.ObjList.size()));
  LaneMemory m;
  int32_t i = std::max(play.NextObjIndex, 0);
  while (i < count) {
    ObjRec& o = chart.ObjList[static_cast<size_t>(i)];
    if (isKeyLane(o.Channel) && o.Position > offScreen) {
      const int32_t c = pickLane(m, o.Position);
      o.Channel = c;
      m.given[c - LANE_FIRST] = true;
      m.position[c - LANE_FIRST] = o.Position;
    }
    i++;
    if (i < count && chart.ObjList[static_cast<size_t>(i)].Position >= stopAt) break;
  }
}

void InitTileFall() {
  RandomizeFromClock();
  for (int i = 0; i < TILE_COUNT; i++) {
    Rect& r = effects.TileRects[static_cast<size_t>(i)];
    r.left = TILE_SIZE * (i % TILE_COLUMNS);
    r.top = TILE_SIZE * (i / TILE_COLUMNS);
    r.right = r.left + TILE_SIZE;
    r.bottom = r.top + TILE_SIZE;
    effects.TileDrop[static_cast<size_t>(i)] = static_cast<int16_t>(iround(rnd() * 480) + 480);
  }
}

void SuddenDeathFreeze() {
  // A second miss during a freeze restarts it and keeps the sounds the first
  // one stopped.
  const bool already = play.Frozen;
  play.Frozen = true;
  play.FreezeTime = static_cast<int32_t>(timeGetTime());
  WavControl& w = Wavs();
  for (int32_t id = 1; id <= 255; id++) {
    const size_t i = static_cast<size_t>(id);
    if (w.Exists(id) && w.IsPlaying(id)) {
      play.FreezeWasPlaying[i] = true;
      w.Stop(id);
    } else if (!already) {
      play.FreezeWasPlaying[i] = false;
    }
  }
  if (effects.AttackType != ATTACK_BREAK) PlaySystemSound(14, false);
  play.ResumeBPM = play.CurrentBPM;
  ChangeBPM(0);
}

}  // namespace kvt
