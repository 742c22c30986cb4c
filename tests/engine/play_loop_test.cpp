// Whole plays: auto-play from the ready phase to the end fade, quitting,
// seeking, Esc held, pause, sudden-death freeze and pause inside a freeze.
#include <cmath>

#include "tests/engine/play_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {

// Plays are driven in two ways: RunPlayLoop runs a whole play and calls a probe on its passes,
// while the other tests call Start and then move the clock themselves, invoking the miss check or
// the transitions where they need them. At 150 BPM the scroll covers 0.12 units per millisecond,
// times the real hi-speed, and the expected times and positions follow from that. Pause and freeze
// both hold the scroll at zero and remember the sounds they stopped, so several tests check how
// the two overlap. The chart below serves most of them.
const std::string kAutoChart = Bms({
    "#PLAYER 1", "#TITLE auto", "#ARTIST me", "#BPM 150", "#RANK 2",
    "#00111:01010101", "#00112:00010001", "#00216:01", "#00301:0101", "#00318:01000001",
    "#00313:0001",
});

class Loop : public PlayFixture {};

}  // namespace

TEST_F(Loop, AutoPlayIsAllPerfectAndEndsWithTheFadeAfterTheLastObject) {
  struct Case {
    float rhs;
    int rank;
  } cases[] = {{1.0f, 2}, {2.5f, 0}, {0.5f, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE("rhs " + std::to_string(c.rhs) + " rank " + std::to_string(c.rank));
    // Each case starts from a fresh fixture, so scores and the clock of the case before do not
    // carry over.
    SetUp();
    settings.DEMOMode = true;
    settings.RealHiSpeed = c.rhs;
    std::string text = kAutoChart;
    text.replace(text.find("#RANK 2"), 7, "#RANK " + std::to_string(c.rank));
    LoadText(text);
    const int n = chart.TotalNotes[0];
    // Ten notes: 4 and 2 in measure 1, 1 in measure 2, 2 and 1 in measure 3. The two objects of
    // channel 01 are background sounds and do not count.
    ASSERT_EQ(n, 10);
    const int32_t lastPos = chart.ObjList[static_cast<size_t>(chart.ObjCount - 1)].Position;
    ResetPlayState();

    int32_t readyReached = 0, fadeStartTime = -1, quitTime = -1;
    bool readyPhase = true;
    RunPlayLoop(1, [&] {
      if (play.TransitionState == TRANS_TILE_FALL && readyPhase) readyReached = std::max(readyReached, play.NextObjIndex);
      if (screenstate.ScreenMode == 3) readyPhase = false;
      // Only the first pass with the closing shutter is kept, since the state lasts over many
      // passes.
      if (play.TransitionState == TRANS_SHUTTER_CLOSE && fadeStartTime < 0) fadeStartTime = play.PlayTimeMs;
    });
    quitTime = play.PlayTimeMs;

    EXPECT_EQ(readyReached, 0) << "nothing moves in the ready phase";
    EXPECT_EQ(play.JudgeCounts[0][0], n);
    for (int g = 1; g < 5; g++) EXPECT_EQ(play.JudgeCounts[0][g], 0);
    EXPECT_EQ(play.MaxCombo[0], n);
    EXPECT_NEAR(play.Score[0], 200000.0, 1e-6);
    // Full points despite the clock's rounding: a lateness below one unit, compared with the
    // starting offset of 0, counts as exact.
    EXPECT_FLOAT_EQ(play.JPts[0], 18.0f * n);
    EXPECT_EQ(play.JPtsMax[0], 18 * n);
    EXPECT_EQ(ClassFromRatio(play.JPts[0] / static_cast<float>(play.JPtsMax[0])), 0);
    // Repeats the gauge's own additions from its start at 22, with the cap at 100 applied after
    // each note, so the float result can be compared closely.
    float g = 22;
    for (int i = 0; i < n; i++) {
      g += chart.GaugeUnit[0];
      if (g > 100) g = 100;
    }
    EXPECT_FLOAT_EQ(play.Gauge[0], g);
    EXPECT_TRUE(play.ReachedEnd);
    EXPECT_TRUE(play.QuitPlay);
    EXPECT_EQ(screenstate.ScreenMode, 4);
    // The last object lies at 3 x 192 + 144 = 720 units, reached after 6000 ms at hi-speed 1 and
    // after 2400 ms at 2.5.
    const double lastMs = MsAt(lastPos, 150, c.rhs);
    EXPECT_GE(fadeStartTime, lastMs - 1);
    EXPECT_LE(fadeStartTime, lastMs + 2);
    EXPECT_GT(quitTime, fadeStartTime + 200);
    EXPECT_LE(quitTime, fadeStartTime + 203);
    for (int32_t i : NoteIndexes()) EXPECT_TRUE(chart.ObjList[static_cast<size_t>(i)].Judged);
  }
  std::string log = LogText();
  EXPECT_NE(log.find("> [PlayLoop]\r\n"), std::string::npos);
  EXPECT_NE(log.find("> playloop start\r\n"), std::string::npos);
  EXPECT_NE(log.find("> playloop end\r\n"), std::string::npos);
}

TEST_F(Loop, ReadyPhaseHoldsForOneSecondAfterTheMessage) {
  settings.DEMOMode = true;
  LoadText(kAutoChart);
  ResetPlayState();
  int32_t firstPlayMode = -1;
  uint32_t start = Now();
  RunPlayLoop(10, [&] {
    // The moment is taken from the first pass that sees mode 3, so it can trail the full second
    // slightly; the bounds below allow for that.
    if (screenstate.ScreenMode == 3 && firstPlayMode < 0) firstPlayMode = static_cast<int32_t>(Now() - start);
  });
  EXPECT_GE(firstPlayMode, 1000);
  EXPECT_LE(firstPlayMode, 1020);
}

TEST_F(Loop, QuitInTheReadyPhaseRunsNoFrameStep) {
  settings.DEMOMode = true;
  settings.UserRec = true;
  LoadText(kAutoChart);
  ResetPlayState();
  int passes = 0;
  RunPlayLoop(5, [&] {
    if (++passes == 20) play.QuitPlay = true;
  });
  // The loop must stop on the pass that asks to quit. The quit is still recorded, at position 0,
  // and the screen still moves on to mode 4.
  EXPECT_EQ(passes, 20);
  EXPECT_EQ(play.NextObjIndex, 0);
  EXPECT_EQ(play.JPtsMax[0], 0);
  ASSERT_EQ(replay.PlayRecordEventCount, 1);
  EXPECT_EQ(replay.PlayRecordEvents[0].Code, REC_QUIT);
  EXPECT_EQ(replay.PlayRecordEvents[0].Position, 0);
  EXPECT_EQ(screenstate.ScreenMode, 4);
}

TEST_F(Loop, SeekToAMeasureAppliesTheTempoChangesOnTheWay) {
  settings.RealHiSpeed = 1.5f;
  // B4 is hexadecimal for 180, so the tempo is 120 for two measures, 180 for two more and 133.5
  // from measure 4 on.
  LoadText(Bms({"#BPM 120", "#BPM01 133.5", "#00203:B4", "#00408:01", "#00511:01", "#00611:01"}));
  ResetPlayState();
  SeekPlayPosition(5, false);
  EXPECT_FLOAT_EQ(play.CurrentBPM, 133.5f);
  EXPECT_FLOAT_EQ(play.ScrollBPM, 133.5f * 1.5f);
  EXPECT_DOUBLE_EQ(play.PlayPosition, 960.0);
  // Each stretch is timed at its own tempo: 4000 + 2666.7 + 1797.8 ms, divided by the hi-speed of
  // 1.5, is about 5643 ms. Using only the last tempo would put the clock out of step with the
  // position.
  const double t = (2 * 192 * 1250.0 / 120 + 2 * 192 * 1250.0 / 180 + 192 * 1250.0 / 133.5) / 1.5;
  EXPECT_NEAR(play.PlayTimeMs, t, 0.5);
  // The next pass continues from there, within the clock's millisecond.
  Step(100);
  EXPECT_NEAR(play.PlayPosition, 960.0 + 100 * 133.5 * 1.5 / 1250, 0.11);

  const int32_t startBefore = play.PlayStartTime;
  SeekPlayPosition(99, false);
  SeekPlayPosition(-1, true);
  SeekPlayPosition(100000, true);
  // Targets outside the chart, on either side, must leave the clock's start as it was, or the
  // running play would jump.
  EXPECT_EQ(play.PlayStartTime, startBefore);
  EXPECT_EQ(play.NextObjIndex > 0, true);
  EXPECT_NE(LogText().find("> Err: Range over\r\n"), std::string::npos);
}

TEST_F(Loop, EscHeldForHalfASecondClosesTheShutterAndQuits) {
  settings.UserRec = true;
  LoadText(kAutoChart);
  Start();
  RunUntil(300);
  play.QuitHold = true;
  play.QuitHoldTime = static_cast<int32_t>(Now());
  // The limit is exclusive: 500 ms still counts as a short press, and one more millisecond
  // triggers the quit.
  Step(500);
  EXPECT_EQ(play.TransitionState, TRANS_NONE) << "500 ms is not yet held long enough";
  Step(1);
  EXPECT_EQ(play.TransitionState, TRANS_SHUTTER_CLOSE);
  EXPECT_EQ(play.FadeEndPending, 1);
  EXPECT_FALSE(play.QuitHold);
  ASSERT_EQ(replay.PlayRecordEventCount, 1);
  EXPECT_EQ(replay.PlayRecordEvents[0].Code, REC_QUIT);
  EXPECT_EQ(replay.PlayRecordEvents[0].Position, static_cast<int32_t>(std::nearbyint(play.PlayPosition)));
  // The shutter takes about 200 ms to close, so 300 steps are enough; the bound keeps a stuck fade
  // from hanging the test.
  for (int i = 0; i < 300 && !play.QuitPlay; i++) {
    Step(1);
    Transitions();
  }
  EXPECT_TRUE(play.QuitPlay);
  EXPECT_FALSE(play.ReachedEnd);
}

TEST_F(Loop, PauseAndResumeKeepTheScrollSpeedAndTheSounds) {
  FakeWavs wavs;
  SetWavControl(&wavs);
  settings.RealHiSpeed = 1.5f;
  LoadText(kAutoChart);
  Start();
  RunUntil(1000);
  // Sound 9 exists but is silent, so resuming must not start it.
  wavs.exist = {5, 7, 9};
  wavs.playing = {5, 7};
  const double pos = play.PlayPosition;
  BMSPause();
  BMSPause();  // a second pause forgets nothing
  EXPECT_TRUE(play.Paused);
  EXPECT_FLOAT_EQ(play.ScrollBPM, 0.0f);
  EXPECT_TRUE(wavs.playing.empty());
  settings.RealHiSpeed = 2.0f;  // a real hi-speed change while paused keeps it paused
  // ChangeBPM recomputes the scroll speed, which would set a paused play moving again if it
  // ignored the pause.
  ChangeBPM(play.CurrentBPM);
  settings.RealHiSpeed = 1.5f;
  ChangeBPM(play.CurrentBPM);
  RunUntil(1500);
  EXPECT_NEAR(play.PlayPosition, pos, 1e-9);
  BMSResume();
  EXPECT_FALSE(play.Paused);
  EXPECT_EQ(wavs.playing, (std::set<int32_t>{5, 7}));
  EXPECT_FLOAT_EQ(play.ScrollBPM, 150.0f * 1.5f);
  Step(100);
  // 150 x 1.5 = 225 gives 0.18 units per millisecond, so 100 ms add 18 units to the position held
  // during the pause.
  EXPECT_NEAR(play.PlayPosition, pos + 100 * 225.0 / 1250, 1e-6);
  BMSResume();  // not paused: nothing
  EXPECT_NE(LogText().find("> [BMSResume] BPM:150\r\n"), std::string::npos);
  EXPECT_NE(LogText().find("> [Resumed]\r\n"), std::string::npos);
}

TEST_F(Loop, SuddenDeathFreezeStopsForOneSecondThenFails) {
  FakeWavs wavs;
  SetWavControl(&wavs);
  options.SuddenDeath = true;
  settings.RealHiSpeed = 1.5f;
  LoadText(kAutoChart);
  Start();
  wavs.exist = {3, 4};
  wavs.playing = {3};
  // The first note (measure 1) passed by 48 units: the miss check misses it.
  const double missMs = MsAt(192 + 48, 150, 1.5);
  while (play.PlayTimeMs < missMs) Step(1);
  // The miss at 48 units, reached after 240 / 0.18 = 1333.3 ms, is what sets off the freeze;
  // nothing else in this test asks for it.
  MissCheck();
  EXPECT_TRUE(play.Frozen);
  EXPECT_FLOAT_EQ(play.ScrollBPM, 0.0f);
  EXPECT_TRUE(wavs.playing.empty());
  const int32_t frozenAt = static_cast<int32_t>(Now());
  const double pos = play.PlayPosition;
  while (static_cast<int32_t>(Now()) - frozenAt < 1000) Step(1);
  EXPECT_TRUE(play.Frozen);
  EXPECT_DOUBLE_EQ(play.PlayPosition, pos);
  // The freeze lasts until more than 1000 ms have passed, so it ends on this step and not on the
  // one before.
  Step(1);
  EXPECT_FALSE(play.Frozen);
  EXPECT_TRUE(play.StageFailed);
  EXPECT_FLOAT_EQ(play.ScrollBPM, 150.0f * 1.5f) << "the tempo in force times the factor, once";
  EXPECT_EQ(wavs.playing, (std::set<int32_t>{3}));
  EXPECT_EQ(effects.AttackType, ATTACK_NONE);
}

TEST_F(Loop, BreakAttackFreezesWithoutFailing) {
  LoadText(kAutoChart);
  Start();
  RunUntil(500);
  // The attack type must be set before the freeze starts: with ATTACK_BREAK the same stop ends
  // without failing the stage.
  effects.AttackType = ATTACK_BREAK;
  SuddenDeathFreeze();
  const int32_t at = static_cast<int32_t>(Now());
  while (static_cast<int32_t>(Now()) - at <= 1000) Step(10);
  EXPECT_FALSE(play.Frozen);
  EXPECT_FALSE(play.StageFailed);
  EXPECT_EQ(effects.AttackType, ATTACK_NONE);
  EXPECT_FLOAT_EQ(play.ScrollBPM, 150.0f);
}

TEST_F(Loop, PauseInsideAFreezeResumesIntoTheFreeze) {
  FakeWavs wavs;
  SetWavControl(&wavs);
  LoadText(kAutoChart);
  Start();
  RunUntil(500);
  wavs.exist = {5, 8};
  wavs.playing = {5};
  effects.AttackType = ATTACK_BREAK;
  SuddenDeathFreeze();
  const int32_t t = static_cast<int32_t>(Now());
  const double pos = play.PlayPosition;
  EXPECT_TRUE(wavs.playing.empty());
  RunUntil(800);
  wavs.playing = {8};  // a key sound started during the freeze
  BMSPause();
  EXPECT_TRUE(wavs.playing.empty());
  RunUntil(1100);
  BMSResume();  // 600 ms into the freeze: still frozen
  // The pause brings back only what it silenced itself, sound 8. Sound 5 belongs to the freeze and
  // stays silent until that ends.
  EXPECT_EQ(wavs.playing, (std::set<int32_t>{8}));
  EXPECT_TRUE(play.Frozen);
  EXPECT_FLOAT_EQ(play.ScrollBPM, 0.0f);
  while (static_cast<int32_t>(Now()) - t <= 1000) Step(1);
  EXPECT_FALSE(play.Frozen);
  // Sound 5 returns beside the 8 already playing. The pause did not lengthen the freeze, whose
  // second is counted from its start.
  EXPECT_EQ(wavs.playing, (std::set<int32_t>{5, 8}));
  EXPECT_FLOAT_EQ(play.ScrollBPM, 150.0f);
  // At most about one millisecond of scroll, 0.12 units, may slip in on the step that ends the
  // freeze.
  EXPECT_NEAR(play.PlayPosition, pos, 0.13);
}

TEST_F(Loop, FreezeEndingWhilePausedWaitsForTheResume) {
  FakeWavs wavs;
  SetWavControl(&wavs);
  LoadText(kAutoChart);
  Start();
  RunUntil(500);
  wavs.exist = {5};
  wavs.playing = {5};
  effects.AttackType = ATTACK_BREAK;
  SuddenDeathFreeze();
  const double pos = play.PlayPosition;
  RunUntil(800);
  BMSPause();
  RunUntil(1700);  // the freeze ends while paused
  EXPECT_FALSE(play.Frozen);
  EXPECT_TRUE(play.Paused);
  EXPECT_FLOAT_EQ(play.ScrollBPM, 0.0f);
  // The freeze is over but must not start its sounds or the scroll while the pause holds; both
  // wait for BMSResume.
  EXPECT_TRUE(wavs.playing.empty());
  EXPECT_DOUBLE_EQ(play.PlayPosition, pos);
  RunUntil(2000);
  BMSResume();
  // The pause itself found nothing playing, so sound 5 can only come from what the freeze had
  // remembered.
  EXPECT_EQ(wavs.playing, (std::set<int32_t>{5}));
  EXPECT_FLOAT_EQ(play.ScrollBPM, 150.0f);
  Step(100);
  EXPECT_NEAR(play.PlayPosition, pos + 100 * 150.0 / 1250, 1e-6);
  EXPECT_FALSE(play.StageFailed);
}

TEST_F(Loop, HardGaugeEmptiedFailsThePlayThroughTheFailedFade) {
  options.HardGauge = true;
  // 60 notes nobody hits: 2 per miss empties the gauge at the 51st.
  std::vector<std::string> lines = {"#BPM 240"};
  // Fifteen measures of four notes; the padding keeps the measure number at three digits, as in
  // #00911 and #01011.
  for (int m = 1; m <= 15; m++) lines.push_back("#" + std::string(m < 10 ? "00" : "0") + std::to_string(m) + "11:01010101");
  LoadText(Bms(lines));
  ResetPlayState();
  int32_t failedAt = -1;
  RunPlayLoop(2, [&] {
    MissCheck();
    if (play.TransitionState == TRANS_FAILED && failedAt < 0) failedAt = play.PlayTimeMs;
  });
  EXPECT_TRUE(play.StageFailed);
  EXPECT_FALSE(play.ReachedEnd);
  EXPECT_GE(failedAt, 0);
  EXPECT_FLOAT_EQ(play.Gauge[0], 0.0f);
  // From 100, fifty misses reach exactly 0, which does not fail yet; the next goes below. The
  // notes left over are not judged once the failed fade runs.
  EXPECT_EQ(play.JudgeCounts[0][4], 51);
  EXPECT_TRUE(play.QuitPlay);
}

TEST_F(Loop, NormalGaugeClearsAtEightyNotBelow) {
  struct Case {
    int perfects, bads;
    int total;
    bool cleared;
    float gauge;
  } cases[] = {{58, 0, 58, true, 80.0f}, {49, 1, 60, false, 79.8f}};
  for (const Case& c : cases) {
    SetUp();
    std::vector<std::string> lines = {"#BPM 150", "#TOTAL " + std::to_string(c.total)};
    const int n = c.perfects + c.bads;
    for (int i = 0; i < n; i++) {
      int m = 1 + i / 4;
      char buf[32];
      std::snprintf(buf, sizeof buf, "#%03d11:", m);
      if (i % 4 == 0) lines.push_back(std::string(buf) + std::string(8, '0'));
      // The header is 7 characters and each object takes two, so this turns the second digit of
      // the note's 00 into 01.
      lines.back()[7 + 2 * (i % 4) + 1] = '1';
    }
    LoadText(Bms(lines));
    ASSERT_EQ(chart.TotalNotes[0], n);
    Start();
    int hit = 0;
    while (hit < n) {
      Step(1);
      ArmLane(0);
      int32_t note = play.LaneNextNote[0];
      // No note left in the lane means one was missed on the way; leaving here avoids a negative
      // index and an endless loop, and the counts below then fail.
      if (note < 0) break;
      double late = play.PlayPosition - chart.ObjList[static_cast<size_t>(note)].Position;
      // The bads: hit 20 units late; the rest on time.
      bool bad = hit >= c.perfects;
      if (late >= (bad ? 20.0 : 0.0)) {
        Press(0);
        hit++;
      }
    }
    EXPECT_EQ(play.JudgeCounts[0][0], c.perfects);
    EXPECT_EQ(play.JudgeCounts[0][3], c.bads);
    EXPECT_NEAR(play.Gauge[0], c.gauge, 1e-4);
    EXPECT_EQ(GaugeCleared(play.Gauge[0]), c.cleared);
  }
}
