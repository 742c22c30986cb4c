/*
 * Runs one play around the shared play state: ResetPlayState clears it, PlayLoop shows the ready
 * phase, seeks to position 0 and then repeats ProcessPlayFrame until the play is to end. Position
 * follows from time by a linear formula, so seeking means finding the offset, rate and start time
 * that put the clock at the target. Endings go through a closing transition with FadeEndPending
 * set, which CheckEndFade turns into QuitPlay; a jukebox run leaves the loop directly. Pause and
 * resume stop the clock's rate through ChangeBPM and remember which sounds were running.
 * ResetPlayState has to come before each PlayLoop, since the loop itself does not clear scores,
 * lanes or cursors.
 */
#include "engine/play_loop.h"

#include <algorithm>
#include <string>

#include "engine/common/settings.h"
#include "engine/chart.h"
#include "engine/chart_sounds.h"
#include "engine/common/log.h"
#include "engine/common/net_play.h"
#include "engine/common/numbers.h"
#include "engine/play_effects.h"
#include "engine/play_graph.h"
#include "engine/play_state.h"
#include "engine/play_step.h"
#include "engine/common/numfmt.h"
#include "engine/replay.h"
#include "engine/wav_control.h"
#include "engine/common/screen_state.h"
#include "engine/engine_hooks.h"
#include "media/input.h"
#include "media/present.h"
#include "platform/clock.h"
#include "platform/pump.h"

namespace kvt {

namespace {

constexpr uint32_t WM_TIMER = 0x113;
constexpr uint32_t PLAY_EFFECTS_TIMER = 2;

// The function-local static is built on first use, so the hook can be set from other static
// initialisers whatever their order.
std::function<void()>& passHook() {
  static std::function<void()> h;
  return h;
}
void afterPass() {
  if (passHook()) passHook()();
}

int32_t nowMs() { return static_cast<int32_t>(timeGetTime()); }
// The subtraction is done unsigned because timeGetTime wraps: from 0xFFFFFFF0 to 0x10 gives 32,
// where a signed subtraction could overflow.
int32_t elapsed(int32_t from, int32_t to) {
  return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

// The smaller of the declared count and the real list length, so that loops bounded by it cannot
// index past ObjList.
int32_t objCount() { return std::min(chart.ObjCount, static_cast<int32_t>(chart.ObjList.size())); }

// The bands match the gauge curve, which is drawn at y = 200 - 2 x gauge: the red band above y =
// 40 is a gauge over 80, and the horizontal lines lie 10 gauge points apart.
void redrawEmptyGraph() {
  GraphBox(0, 0, 300, 40, MakeRGB(32, 0, 0));
  GraphBox(0, 40, 300, 200, MakeRGB(0, 32, 0));
  for (int32_t i = 0; i <= 10; i++) {
    GraphLine(30 * i, 0, 30 * i, 200, MakeRGB(32, 32, 32));
    GraphLine(0, 20 * i, 300, 20 * i, MakeRGB(32, 32, 32));
  }
}

// A number as the old Str() wrote it: a blank in the place of the sign.
std::string signedText(const std::string& digits) { return digits.empty() || digits[0] == '-' ? digits : " " + digits; }

}  // namespace

void SetPlayLoopPassHook(std::function<void()> hook) { passHook() = std::move(hook); }

void ResetPlayState() {
  for (int l = 0; l < NUM_LANES; l++) {
    play.LaneNextNote[static_cast<size_t>(l)] = -1;
    play.LaneSound[static_cast<size_t>(l)] = -1;
    play.LaneHeld[static_cast<size_t>(l)] = false;
  }
  // A recording starts empty, but when none is being made the stored events stay, and the cursor
  // alone goes back so that they can be shown from the start.
  if (settings.UserRec) ClearReplayEvents();
  play.ReplayCursor = 0;
  for (int32_t i = 0; i < objCount(); i++) chart.ObjList[static_cast<size_t>(i)].Judged = false;
  WavControl& w = Wavs();
  for (int32_t id = 0; id <= 255; id++) {
    if (!w.Exists(id)) continue;
    w.Rewind(id);
    w.Stop(id);
  }
  // A play left paused or frozen must not carry it into the next one.
  play.Paused = false;
  play.Frozen = false;
  play.WasPlaying.fill(false);
  play.FreezeWasPlaying.fill(false);
  // Cleared even when the results below are kept, so a later jukebox stage fills the history again
  // from column 0.
  play.GaugeColumnCount[0] = play.GaugeColumnCount[1] = 0;
  effects.AttackType = ATTACK_NONE;
  enginehooks.screen.SetOptionIndicators();

  // Later stages of a jukebox auto-play course skip this block, which lets counts, score, combo
  // and gauge carry on from the stage before.
  if (!(play.JukeAutoPlay && chart.CourseStage != 0)) {
    for (int p = 0; p < 2; p++) {
      for (int g = 0; g < 5; g++) play.JudgeCounts[p][g] = 0;
      play.Combo[p] = 0;
      play.MaxCombo[p] = 0;
      play.LastGrade[p] = -1;
      play.Gauge[p] = options.HardGauge ? 100.0f : 22.0f;
      // The displayed values are set together with the real ones; otherwise they would still ease
      // from the last play's figures.
      play.GaugeDisplay[p] = play.Gauge[p];
      play.Score[p] = 0;
      play.JPts[p] = 0;
      play.ScoreDisplay[p] = 0;
      play.JPtsDisplay[p] = 0;
      play.JPtsMax[p] = 0;
    }
    redrawEmptyGraph();
    enginehooks.screen.ClearBgaFrame();
    netplay.NetProgress.fill(0);
    // All columns: a play quit early must not show the last play's history.
    for (auto& row : play.GaugeHistory)
      for (auto& c : row) c = 0;
  }

  // The header itself is changed, so later readers see 2 as well. Players 1, 2 and 3 pick skin
  // entries 0, 1 and 2, a 4 shares entry 1, and other values keep the present skin.
  if (chart.ChartHeader.Player == 4) chart.ChartHeader.Player = 2;
  const int32_t style = chart.ChartHeader.Player - 1;
  if (style >= 0 && style <= 2) {
    settings.brd = settings.SkinMapFile[style];
    settings.SkinIndex = settings.SkinMapIndex[style];
    DebugLog("Load SkinMap(" + std::to_string(style) + ") :" + settings.brd, 0);
    enginehooks.screen.loadSkin(settings.brd, 0);
  }
  enginehooks.screen.ResetMissCheck();
}

void SeekPlayPosition(int32_t target, bool byPosition) {
  // The pictures are dropped before the range check, so a refused target clears them too although
  // the clock stays.
  play.BgaBaseId = -1;
  play.BgaLayerId = -1;
  play.BgaDirty = true;
  const int32_t count = objCount();
  // Relies on ObjList being in position order. An empty chart ends at 0, which leaves 0 as the
  // sole position accepted.
  const int32_t lastPos = count > 0 ? chart.ObjList[static_cast<size_t>(count - 1)].Position : 0;
  if ((byPosition && (target < 0 || target > lastPos)) || (!byPosition && (target < 0 || target > chart.LastMeasure))) {
    DebugLog("Err: Range over", 0);
    return;
  }
  const float rhs = settings.RealHiSpeed;
  play.CurrentBPM = chart.ChartHeader.BPM;
  play.ScrollBPM = chart.ChartHeader.BPM * rhs;
  // A tempo of 150 at hi-speed 1 moves 150 / 1250 = 0.12 positions per millisecond.
  play.PositionPerMs = play.ScrollBPM / 1250.0;
  play.KeySoundChangeCursor = 0;
  play.NextObjIndex = 0;
  play.PositionOffset = 0;
  play.PoorBgaId = 0;
  play.PoorBgaShown = false;

  int32_t i = 0;
  double targetPos = target;
  for (; i < count; i++) {
    const ObjRec& o = chart.ObjList[static_cast<size_t>(i)];
    // An object exactly at the target is not passed over, so the frame step will still handle it.
    // Tempo objects before the target are applied here, since they decide how long the way to it
    // takes.
    if (byPosition && o.Position >= target) break;
    if (!byPosition && o.Channel == CH_BARLINE && o.Measure == target) {
      targetPos = o.Position;
      break;
    }
    if (!IsTempoChannel(o.Channel)) continue;
    const float t = TempoOfObject(o);
    if (!(t > 0)) continue;
    // The new segment starts where the tempo object lies.
    const double newPerMs = static_cast<double>(t * rhs) / 1250.0;
    if (play.PositionPerMs > 0) {
      // The old segment reaches the object at this time, and the offset is shifted so that both
      // segments agree there. With offset 0, rate 0.12 and an object at 1200, the time is 10000; a
      // new rate of 0.24 gives offset -1200, and -1200 + 0.24 x 10000 is 1200 again.
      const double at = (o.Position - play.PositionOffset) / play.PositionPerMs;
      play.PositionOffset -= (newPerMs - play.PositionPerMs) * at;
    } else {
      play.PositionOffset = o.Position;
    }
    play.CurrentBPM = t;
    play.ScrollBPM = t * rhs;
    play.PositionPerMs = newPerMs;
  }
  // The frame step resumes one object before the place where the walk stopped; at the very start
  // the index stays 0.
  if (i > 0) play.NextObjIndex = i - 1;

  const int32_t now = nowMs();
  // Solves the position formula for the start time: target 1200 with offset 0 and rate 0.12 puts
  // the start 10000 ms before now. Without a positive rate there is nothing to divide by, and the
  // clock starts at 0.
  if (play.PositionPerMs > 0)
    play.PlayStartTime = iround(now - (targetPos - play.PositionOffset) / play.PositionPerMs);
  else
    play.PlayStartTime = now;
  play.PlayPosition = targetPos;
  play.PlayTimeMs = elapsed(play.PlayStartTime, now);
  enginehooks.screen.ResetMissCheck();
}

void PlayLoop() {
  InitTileFall();
  play.QuitPlay = false;
  play.ChartPlaying = true;
  DebugLog("[PlayLoop]", 0);
  play.PositionOffset = 0;
  play.CurrentBPM = chart.ChartHeader.BPM;
  play.ScrollBPM = chart.ChartHeader.BPM * settings.RealHiSpeed;
  play.PositionPerMs = play.ScrollBPM / 1250.0;
  DebugLog("  playloop start", 0);

  PlaySystemSound(3, false);
  SaveScreenForTransition();
  play.TransitionState = TRANS_TILE_FALL;
  play.TransitionStart = nowMs();
  // With 0 here, CheckEndFade does not take the end of the opening transition for the end of the
  // play.
  play.FadeEndPending = 0;
  ShowMessage("R E A D Y ?");
  play.NoRanking = false;

  // The chart stands still for a second after the message.
  do {
    // Moving the start to the present on every pass keeps the play time near 0, and the same value
    // measures how long the message has been up.
    play.PlayStartTime = nowMs();
    enginehooks.screen.PlayFrame(0);
    UpdatePlayEffects(0, 0, 0, 0);
    afterPass();
  } while (!(elapsed(logstate.MessageTime, play.PlayStartTime) >= 1000 || play.QuitPlay));

  // Needed even at position 0, because it sets the start time anew and puts the cursors and tempo
  // back to the chart's beginning.
  SeekPlayPosition(0, true);
  if (!play.QuitPlay) {
    SetTimer(kMainWindow, PLAY_EFFECTS_TIMER, 1,
             [](uintptr_t window, uint32_t id) { UpdatePlayEffects(window, WM_TIMER, id, timeGetTime()); });
    // Both modes steer HiSpeed during the play, so they begin from 1 with no glide left over.
    if (options.ComboLinkedHiSpeed || settings.RandomSpeed) {
      settings.HiSpeed = 1.0f;
      effects.SpeedTarget = 0;
    }
    play.Frozen = false;
    screenstate.ScreenMode = ModePlay;
    play.StageFailed = false;
    play.ReachedEnd = false;

    while (!play.QuitPlay) {
      // Waits for a running transition to finish. Once the shutter is closing, its own state keeps
      // this branch from starting it again on the next pass.
      if (play.NextObjIndex >= chart.ObjCount && play.TransitionState == TRANS_NONE) {
        // The next song follows at once: the screen is saved for a transition, and neither
        // ReachedEnd nor QuitPlay is set.
        if (play.JukeAutoPlay) {
          SaveScreenForTransition();
          break;
        }
        play.TransitionState = TRANS_SHUTTER_CLOSE;
        play.TransitionStart = nowMs();
        play.FadeEndPending = 1;
        PlaySystemSound(4, false);
        play.ReachedEnd = true;
      }
      // Tested after the end of the chart, so if both come in one pass the shutter has already
      // taken the transition.
      if (play.StageFailed && play.TransitionState == TRANS_NONE) {
        play.TransitionState = TRANS_FAILED;
        play.TransitionStart = nowMs();
        play.FadeEndPending = 1;
        PlaySystemSound(4, false);
      }
      ProcessPlayFrame();
      afterPass();
    }
    DebugLog("playloop end", 0);
    KillTimer(kMainWindow, PLAY_EFFECTS_TIMER);
  }

  // A replay stops when it passes this event, so the recorded length of the play is kept.
  if (settings.UserRec) AddReplayEvent(REC_QUIT, iround(play.PlayPosition), 0, 0);

  if (netplay.NetworkPlay) {
    // The count is one more than the last filled column. It is clamped for a play that quit before
    // the first column, and progress is sent as 100 even after an early quit.
    int32_t col = iround(play.GaugeColumnCount[0]) - 1;
    if (col < 0) col = 0;
    if (col > GAUGE_COLUMNS - 1) col = GAUGE_COLUMNS - 1;
    const uint8_t gauge = play.GaugeHistory[0][col];
    enginehooks.net.SendNetMsgGaugeData(100, gauge, play.JPts[0], static_cast<float>(play.Score[0]),
                                        play.JudgeCounts[0]);
    DebugLog("GAUGEDATA SENT : " + signedText(FloatText(play.GaugeColumnCount[0])) + "," + std::to_string(gauge) +
                 ",jpts:" + signedText(FloatText(play.JPts[0])),
             0);
    DebugLog("Send [End] Command", 0);
    enginehooks.net.SendNetMsgEnd();
    if (netplay.IsHost) enginehooks.net.NetEndSong();
  }

  screenstate.ScreenMode = ModePlayEnd;
  // Later lines win: a glide still under way ends on its target at once, even over the two values
  // set just before.
  if (options.ComboLinkedHiSpeed) settings.HiSpeed = 1.0f;
  if (settings.RandomSpeed) settings.HiSpeed = 0;
  if (effects.SpeedTarget != 0) settings.HiSpeed = effects.SpeedTarget;
  effects.SpeedTarget = 0;
}

void ClearLaneStates() {
  play.LaneHeld.fill(false);
  input.KeyState.fill(0);
}

void UnloadBMS() {
  DebugLog("[Unload-BMS] > faked", 0);
  WavControl& w = Wavs();
  for (int32_t id = 0; id <= 255; id++) {
    if (!w.Exists(id)) continue;
    w.Stop(id);
    w.Rewind(id);
  }
}

void BMSPause() {
  // Pausing twice would forget which sounds the first pause stopped.
  if (play.Paused) return;
  play.Paused = true;
  DebugLog("[BMSPause]", 0);
  WavControl& w = Wavs();
  for (int32_t id = 1; id <= 255; id++) {
    const size_t i = static_cast<size_t>(id);
    if (w.Exists(id) && w.IsPlaying(id)) {
      play.WasPlaying[i] = true;
      // Stopped without the rewind that UnloadBMS does, because BMSResume is to carry on from
      // here.
      w.Stop(id);
    } else {
      play.WasPlaying[i] = false;
    }
  }
  // Taken from CurrentBPM, since ScrollBPM includes the hi-speed and is 0 inside a freeze. A tempo
  // object met while stopped replaces this value.
  play.ResumeBPM = play.CurrentBPM;
  ChangeBPM(0);
}

void BMSResume() {
  if (!play.Paused) return;
  DebugLog("[BMSResume] BPM:" + FloatText(play.ResumeBPM), 0);
  play.Paused = false;
  WavControl& w = Wavs();
  for (int32_t id = 1; id <= 255; id++) {
    const size_t i = static_cast<size_t>(id);
    // The list can also hold sounds of a freeze that ended during the pause; ProcessPlayFrame
    // hands them over for this loop to restart.
    if (!play.WasPlaying[i]) continue;
    if (w.Exists(id)) w.PlayOn(id);
    play.WasPlaying[i] = false;
  }
  // Inside a freeze the scrolling stays stopped until the freeze ends.
  ChangeBPM(play.ResumeBPM);
  DebugLog("[Resumed]", 0);
}

}  // namespace kvt
