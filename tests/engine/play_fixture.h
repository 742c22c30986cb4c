// A play driven by hand: the clock moved by the test, keys pressed as the
// play keys would press them, the miss check and the transitions of the play
// screen done as the screen will do them.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/common/settings.h"
#include "engine/bms.h"
#include "engine/chart.h"
#include "engine/common/log.h"
#include "engine/course.h"
#include "engine/judge.h"
#include "engine/load.h"
#include "engine/play_effects.h"
#include "engine/play_loop.h"
#include "engine/play_state.h"
#include "engine/play_step.h"
#include "engine/replay.h"
#include "engine/wav_control.h"
#include "engine/common/screen_state.h"
#include "net/net_send.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "tests/support/fixtures.h"

namespace kvt::test {

// Sound buffers that only remember what was done to them.
class FakeWavs : public WavControl {
 public:
  std::set<int32_t> exist, playing;
  std::vector<std::string> log;
  bool Exists(int32_t id) override { return exist.count(id) > 0; }
  bool IsPlaying(int32_t id) override { return playing.count(id) > 0; }
  void Stop(int32_t id) override {
    playing.erase(id);
    log.push_back("stop " + std::to_string(id));
  }
  void PlayOn(int32_t id) override {
    playing.insert(id);
    log.push_back("play " + std::to_string(id));
  }
  void Rewind(int32_t) override {}
  void SetFrequency(int32_t, int32_t) override {}
};

// One line of BMS text per entry; the header first.
inline std::string Bms(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

class PlayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    PumpReset();
    ClockSetManual(true);
    ClockSet(100000);
    Randomize(1);
    chart = ChartData{};
    play = PlayState{};
    effects = PlayEffects{};
    replay = ReplayState{};
    course = CourseState{};
    netplay = NetPlayState{};
    settings = Settings{};
    settings.RealHiSpeed = 1.0f;
    settings.HiSpeed = 1.0f;
    options = ReadOptions{};
    screenstate = ScreenState{};
    SetWavControl(nullptr);
    SetPlayLoopPassHook(nullptr);
    SetStageLoadHook(nullptr);
    SetLoadHook(nullptr);
    dir_ = MakeTempDir("play");
  }
  void TearDown() override {
    SetPlayLoopPassHook(nullptr);
    SetStageLoadHook(nullptr);
    SetLoadHook(nullptr);
    SetWavControl(nullptr);
    RndSetHook(nullptr);
    ClockSetManual(false);
    PumpReset();
  }

  std::string WriteChart(const std::string& name, const std::string& text) { return WriteFile(dir_ + "/" + name, text); }
  // Loads a chart from text; fails the test unless it loads.
  void LoadText(const std::string& text, const std::string& name = "chart.bms") {
    ASSERT_EQ(BMSLoad(WriteChart(name, text)), 1);
  }

  // The play without its ready phase: the clock starts at 0 now.
  void Start() {
    ResetPlayState();
    SeekPlayPosition(0, true);
    play.QuitPlay = false;
    play.ChartPlaying = true;
    play.TransitionState = TRANS_NONE;
  }
  uint32_t Now() const { return timeGetTime(); }
  // Moves the clock by ms and runs one pass.
  void Step(uint32_t ms) {
    ClockAdvance(ms);
    ProcessPlayFrame();
  }
  // Passes of stepMs until the play time reaches t ms.
  void RunUntil(int32_t t, uint32_t stepMs = 1) {
    while (static_cast<int32_t>(Now()) - play.PlayStartTime < t) Step(stepMs);
  }

  // Play time at which the chart reaches position pos from a seek to 0, for
  // a chart whose tempo is the same everywhere.
  static double MsAt(double pos, double bpm, double rhs = 1.0) { return pos * 1250.0 / (bpm * rhs); }

  // The play keys: arm the lane's next unjudged note and press it.
  struct PressResult {
    bool judged = false;
    float d = 0;
    int32_t note = -1;
  };
  PressResult Press(int lane) {
    PressResult r;
    ArmLane(lane);
    play.LaneHeld[static_cast<size_t>(lane)] = true;
    play.LaneLitState[static_cast<size_t>(lane)] = 1;
    r.note = play.LaneNextNote[static_cast<size_t>(lane)];
    if (r.note >= 0 && !play.StageFailed) {
      r.judged = JudgeNote(r.note, 0, false, r.d);
      if (settings.UserRec)
        AddReplayEvent(FIRST_NOTE_CHANNEL + lane, static_cast<int32_t>(std::nearbyint(play.PlayPosition)), r.d,
                       static_cast<int32_t>(play.JudgeColor));
      if (r.judged) play.LaneNextNote[static_cast<size_t>(lane)] = -1;
    }
    return r;
  }
  void Release(int lane) {
    play.LaneHeld[static_cast<size_t>(lane)] = false;
    play.LaneLitState[static_cast<size_t>(lane)] = 0;
    if (settings.UserRec)
      AddReplayEvent(-(FIRST_NOTE_CHANNEL + lane), static_cast<int32_t>(std::nearbyint(play.PlayPosition)), 0, 0);
  }
  static void ArmLane(int lane) {
    for (int32_t i = 0; i < chart.ObjCount; i++) {
      const ObjRec& o = chart.ObjList[static_cast<size_t>(i)];
      if (o.Channel == FIRST_NOTE_CHANNEL + lane && !o.Judged) {
        play.LaneNextNote[static_cast<size_t>(lane)] = i;
        return;
      }
    }
    play.LaneNextNote[static_cast<size_t>(lane)] = -1;
  }

  // The miss check of the play frame: every note passed by 48 units unhit is
  // judged at the distance 48, then its player's combo and its lane reset.
  static void MissCheck() {
    for (int32_t i = 0; i < chart.ObjCount; i++) {
      ObjRec& o = chart.ObjList[static_cast<size_t>(i)];
      if (o.Channel < FIRST_NOTE_CHANNEL || o.Channel >= FIRST_NOTE_CHANNEL + NUM_LANES || o.Judged) continue;
      if (play.PlayPosition - o.Position < MISS_DISTANCE) continue;
      float v = 0;
      JudgeNote(i, MISS_DISTANCE, false, v);
      o.Judged = true;
      play.Combo[chart.SidePlayer[o.Channel / 10 - 1]] = 0;
      size_t lane = static_cast<size_t>(o.Channel - FIRST_NOTE_CHANNEL);
      if (play.LaneNextNote[lane] == i) play.LaneNextNote[lane] = -1;
    }
  }

  // The play screen's transitions: the tile fall and the stage zoom open,
  // the shutter and the failed fade end the play through CheckEndFade.
  static void Transitions() {
    int32_t e = static_cast<int32_t>(timeGetTime()) - play.TransitionStart;
    switch (play.TransitionState) {
      case TRANS_TILE_FALL:
        if (e > 600) play.TransitionState = TRANS_NONE;
        break;
      case TRANS_STAGE_ZOOM:
        if (e > 500) {
          play.TransitionState = TRANS_TILE_FALL;
          play.TransitionStart = static_cast<int32_t>(timeGetTime());
        }
        break;
      case TRANS_SHUTTER_CLOSE:
      case TRANS_SHUTTER_OPEN:
        if (e > 200) {
          CheckEndFade();
          play.TransitionState = TRANS_NONE;
        }
        break;
      case TRANS_FAILED:
        if (e > 2000) {
          CheckEndFade();
          play.TransitionState = TRANS_NONE;
        }
        break;
      default:
        break;
    }
  }

  // PlayLoop with the clock moved stepMs per pass; extra runs in every pass.
  // Returns the number of passes; stops a runaway play.
  int64_t RunPlayLoop(uint32_t stepMs, std::function<void()> extra = {}, int64_t maxPasses = 5000000) {
    int64_t passes = 0;
    SetPlayLoopPassHook([&] {
      passes++;
      if (extra) extra();
      Transitions();
      ClockAdvance(stepMs);
      if (passes >= maxPasses) {
        ADD_FAILURE() << "the play did not end";
        play.QuitPlay = true;
      }
    });
    PlayLoop();
    SetPlayLoopPassHook(nullptr);
    return passes;
  }

  // Objects on lane channels in chart order.
  static std::vector<int32_t> NoteIndexes() {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < chart.ObjCount; i++) {
      int32_t ch = chart.ObjList[static_cast<size_t>(i)].Channel;
      if (ch >= FIRST_NOTE_CHANNEL && ch < FIRST_NOTE_CHANNEL + NUM_LANES && ch != 17 && ch != 27) v.push_back(i);
    }
    return v;
  }

  static std::string LogText() { return ReadFile(DebugLogPath()); }

  std::string dir_;
};

}  // namespace kvt::test
