// Play effects under the manual clock: the eased displays, the hi-speed
// glide, each attack over its run and the recovery after it, the lane
// shuffle and the tile-fall tables.
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "engine/common/numfmt.h"
#include "media/present.h"
#include "tests/engine/play_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {

// A long chart at 150 BPM whose only notes lie far ahead, so that a play
// runs for half a minute without tempo changes.
const std::string kLongChart = Bms({"#PLAYER 1", "#BPM 150", "#00111:01", "#02011:01"});

// Tests drive the effects in two ways: EffectStep calls UpdatePlayEffects alone, with the clock
// and the play position standing still, while Step moves the clock and runs a whole play frame.
// SetUp also clears present and logstate, which the base fixture leaves alone, so that no frame
// rate or caption leaks in from an earlier run. Tests with a table of cases call SetUp again to
// give each case fresh globals.
class Effects : public PlayFixture {
 protected:
  void SetUp() override {
    PlayFixture::SetUp();
    present = PresentState{};
    logstate = LogState{};
  }
  static void EffectStep() { UpdatePlayEffects(0, 0, 0, 0); }
  // Starts an attack now.
  void Attack(int32_t type) {
    effects.AttackType = type;
    effects.AttackTime = static_cast<int32_t>(Now());
  }
  // Frame steps of stepMs up to ms after the attack began; the play must
  // never run backwards on the way.
  void StepTo(int32_t ms, uint32_t stepMs = 10) {
    // The last step is cut to what remains, so the pass lands exactly on ms: with 5 ms left, a 10
    // ms step moves 5. If ms is already reached no pass runs at all, which is why callers add
    // Step(0) for the 0 ms point.
    while (static_cast<int32_t>(Now()) - effects.AttackTime < ms) {
      const double before = play.PlayPosition;
      Step(std::min<uint32_t>(stepMs, static_cast<uint32_t>(ms - (static_cast<int32_t>(Now()) - effects.AttackTime))));
      ASSERT_GE(play.PlayPosition, before);
      ASSERT_GE(play.ScrollBPM, 0.0f);
    }
  }
};

TEST_F(Effects, DisplaysEaseToTheTrueValuesWithoutOvershootAndOnlyAboveOneFramePerSecond) {
  // At 50 frames per second one step covers 0.2 of the gauge's distance (22 + 0.2 x 58 = 33.6) and
  // 0.36 of the other two (360 of 1000, 180 of 500). The share grows as the rate falls but stops
  // at the whole distance, so rates of 10 and 4 land in one step. A rate of exactly 1 already
  // leaves the displays alone.
  struct Case {
    double fps;
    bool moves;
    float gauge1;   // GaugeDisplay after one step from 22 toward 80
    double score1;  // ScoreDisplay after one step from 0 toward 1000
    double jpts1;   // JPtsDisplay after one step from 0 toward 500
  } cases[] = {
      {50, true, 33.6f, 360, 180},
      {10, true, 80, 1000, 500},  // factors of 1 and above land at once
      {4, true, 80, 1000, 500},   // a slow frame rate must not throw the display around
      {1.0, false, 22, 0, 0},
      {0, false, 22, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("fps " + std::to_string(c.fps));
    SetUp();
    play.ChartPlaying = true;
    present.FrameRate = c.fps;
    settings.HiSpeed = 1.0f;
    effects.SpeedTarget = 2.0f;
    for (int p = 0; p < 2; p++) {
      play.Gauge[p] = 80;
      play.GaugeDisplay[p] = 22;
      play.Score[p] = 1000;
      play.JPts[p] = 500;
    }
    EffectStep();
    for (int p = 0; p < 2; p++) {
      EXPECT_NEAR(play.GaugeDisplay[p], c.gauge1, 1e-4);
      EXPECT_NEAR(play.ScoreDisplay[p], c.score1, 1e-9);
      EXPECT_NEAR(play.JPtsDisplay[p], c.jpts1, 1e-4);
    }
    EXPECT_GT(settings.HiSpeed, 1.0f) << "the glide runs whatever the frame rate";

    for (int i = 0; i < 200; i++) {
      EffectStep();
      for (int p = 0; p < 2; p++) {
        ASSERT_LE(play.GaugeDisplay[p], 80.0f);
        ASSERT_LE(play.ScoreDisplay[p], 1000.0);
        ASSERT_LE(play.JPtsDisplay[p], 500.0);
      }
    }
    for (int p = 0; p < 2; p++) {
      // Compared exactly, so a display that stops just short of its value fails.
      EXPECT_EQ(play.GaugeDisplay[p], c.moves ? 80.0f : 22.0f);
      EXPECT_EQ(play.ScoreDisplay[p], c.moves ? 1000.0 : 0.0);
      EXPECT_EQ(play.JPtsDisplay[p], c.moves ? 500.0 : 0.0);
    }
  }
}

TEST_F(Effects, DroppedGaugeDisplayEasesBackUpAndFallingValuesEaseDown) {
  play.ChartPlaying = true;
  present.FrameRate = 60;
  // Player 0's gauge takes the way up and player 1's points the way down, so one run covers both
  // directions.
  play.Gauge[0] = 50;
  play.GaugeDisplay[0] = 30;  // the drop of a BAD
  play.JPts[1] = -60;         // a miss costs points
  play.JPtsDisplay[1] = 0;
  float lastGauge = play.GaugeDisplay[0];
  for (int i = 0; i < 300; i++) {
    EffectStep();
    ASSERT_GE(play.GaugeDisplay[0], lastGauge);
    ASSERT_GE(play.JPtsDisplay[1], -60.0);
    lastGauge = play.GaugeDisplay[0];
  }
  EXPECT_EQ(play.GaugeDisplay[0], 50.0f);
  EXPECT_EQ(play.JPtsDisplay[1], -60.0);
}

TEST_F(Effects, HiSpeedGlidesToItsTargetAndThenLetsItGo) {
  // The first step is a tenth of the distance: 1 + 2 / 10 = 1.2 and 4 - 3 / 10 = 3.7. Tenths alone
  // would still leave 2 x 0.9^99, about 0.00006, after 99 steps, so reaching the exact value in
  // fewer than 100 needs a final snap onto the target.
  struct Case {
    float from, to, first;
  } cases[] = {{1.0f, 3.0f, 1.2f}, {4.0f, 1.0f, 3.7f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    SetUp();
    play.ChartPlaying = true;
    settings.HiSpeed = c.from;
    effects.SpeedTarget = c.to;
    EffectStep();
    EXPECT_NEAR(settings.HiSpeed, c.first, 1e-5);
    int steps = 1;
    // A SpeedTarget of 0 means that no glide is running; the glide clears it on arrival.
    while (effects.SpeedTarget != 0 && steps < 1000) {
      EffectStep();
      steps++;
      ASSERT_LE(std::min(c.from, c.to), settings.HiSpeed);
      ASSERT_LE(settings.HiSpeed, std::max(c.from, c.to));
    }
    EXPECT_EQ(effects.SpeedTarget, 0.0f);
    EXPECT_EQ(settings.HiSpeed, c.to);
    EXPECT_LT(steps, 100);
  }
}

TEST_F(Effects, TempoAttacksBendTheTempoOverFourSecondsThenRecoverInTenths) {
  // Both attacks change RealHiSpeed by 0.5 a second: at 3990 ms down gives 2.0 - 1.995 = 0.005 and
  // up gives 0.5 + 1.995 = 2.495. The recovery then closes a tenth of the gap to 1 in each pass:
  // 0, 0.1, 0.19 and 2.5, 2.35, 2.215.
  struct Case {
    int32_t type;
    std::string caption;
    std::vector<std::pair<int32_t, float>> points;  // ms into the attack, RealHiSpeed
    float end;                                      // its value when it ends
    float firstRecovery, secondRecovery;
  } cases[] = {
      {ATTACK_TEMPO_DOWN, "< T E M P O D O W N [", {{0, 2.0f}, {1000, 1.5f}, {2000, 1.0f}, {3000, 0.5f}, {3990, 0.005f}}, 0.0f, 0.1f, 0.19f},
      {ATTACK_TEMPO_UP, "< T E M P O U P [", {{0, 0.5f}, {1000, 1.0f}, {3000, 2.0f}, {3990, 2.495f}}, 2.5f, 2.35f, 2.215f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    SetUp();
    LoadText(kLongChart);
    Start();
    RunUntil(3000);
    Attack(c.type);
    for (const auto& [ms, rhs] : c.points) {
      StepTo(ms);
      if (ms == 0) Step(0);
      EXPECT_NEAR(settings.RealHiSpeed, rhs, 1e-5) << ms << " ms";
      EXPECT_NEAR(play.ScrollBPM, 150.0f * rhs, 1e-3);
      EXPECT_EQ(logstate.MessageText, c.caption + Format(settings.RealHiSpeed, "0.0") + "] >");
      EXPECT_EQ(effects.AttackType, c.type);
    }
    // A stall carries the step well past the end: the tempo stops at its
    // end value and the play must not run backwards.
    const double before = play.PlayPosition;
    // From 3990 ms this reaches 4590, where the falling line would give 2.0 - 2.295 = -0.295, a
    // negative tempo. The value has to be held at its end, and the same pass switches to
    // ATTACK_RECOVERY without taking a recovery step yet.
    Step(600);
    EXPECT_EQ(effects.AttackType, ATTACK_RECOVERY);
    EXPECT_NEAR(settings.RealHiSpeed, c.end, 1e-6);
    EXPECT_GE(play.ScrollBPM, 0.0f);
    Step(10);
    EXPECT_GE(play.PlayPosition, before);
    EXPECT_NEAR(settings.RealHiSpeed, c.firstRecovery, 1e-5);
    Step(10);
    EXPECT_NEAR(settings.RealHiSpeed, c.secondRecovery, 1e-5);
    int steps = 0;
    while (effects.AttackType != ATTACK_NONE && steps < 1000) {
      const float prev = settings.RealHiSpeed;
      Step(10);
      steps++;
      if (effects.AttackType != ATTACK_NONE) {
        ASSERT_LT(std::fabs(1.0f - settings.RealHiSpeed), std::fabs(1.0f - prev));
      }
    }
    EXPECT_EQ(effects.AttackType, ATTACK_NONE);
    EXPECT_EQ(settings.RealHiSpeed, 1.0f);
    EXPECT_FLOAT_EQ(play.ScrollBPM, 150.0f);
    // With the two passes above, tenths alone would leave 0.9^41, about 0.013, of the gap, so the
    // recovery has to snap to 1 near its end.
    EXPECT_LT(steps, 40);
  }
}

TEST_F(Effects, RecoveryBringsAnyRealHiSpeedBackToOne) {
  LoadText(kLongChart);
  settings.RealHiSpeed = 1.5f;
  Start();
  RunUntil(500);
  // Started by hand with no attack before it, so the recovery has to work from the RealHiSpeed it
  // finds. The play time limit on the loop turns a recovery that never ends into a failed check.
  Attack(ATTACK_RECOVERY);
  while (effects.AttackType != ATTACK_NONE && play.PlayTimeMs < 5000) Step(10);
  EXPECT_EQ(settings.RealHiSpeed, 1.0f);
  EXPECT_FLOAT_EQ(play.ScrollBPM, 150.0f);
}

TEST_F(Effects, SpeedUpTriplesTheHiSpeedInEightSecondsThenGlidesBack) {
  LoadText(kLongChart);
  settings.HiSpeed = 2.0f;
  Start();
  RunUntil(1000);
  Attack(ATTACK_SPEED_UP);
  // The gain is twice the starting value over 8000 ms: 2 + 4 x 0.5 = 4 halfway and 2 + 4 = 6 at
  // the end. The attack is still on at exactly 8000.
  const std::pair<int32_t, float> points[] = {{0, 2.0f}, {4000, 4.0f}, {8000, 6.0f}};
  for (const auto& [ms, hs] : points) {
    StepTo(ms);
    if (ms == 0) Step(0);
    EXPECT_NEAR(settings.HiSpeed, hs, 1e-5) << ms << " ms";
    EXPECT_EQ(logstate.MessageText, "< S P E E D U P [" + Format(hs, "0.0") + "] >");
    EXPECT_EQ(settings.RealHiSpeed, 1.0f) << "the tempo is left alone";
    EXPECT_FLOAT_EQ(play.ScrollBPM, 150.0f);
  }
  Step(500);  // a stall past the end does not overshoot the peak
  EXPECT_NE(effects.AttackType, ATTACK_SPEED_UP);
  EXPECT_LE(settings.HiSpeed, 6.0f);
  float prev = settings.HiSpeed;
  int steps = 0;
  // The way back runs through SpeedTarget, so the hi-speed from before the attack has to be kept
  // and is reached exactly.
  while (effects.SpeedTarget != 0 && steps < 1000) {
    Step(10);
    steps++;
    ASSERT_LE(settings.HiSpeed, prev);
    prev = settings.HiSpeed;
  }
  EXPECT_EQ(settings.HiSpeed, 2.0f);
  EXPECT_EQ(effects.AttackType, ATTACK_NONE);
}

TEST_F(Effects, BreakFreezesOnceForASecondAndThePlayGoesOn) {
  LoadText(kLongChart);
  Start();
  RunUntil(500);
  Attack(ATTACK_BREAK);
  Step(1);
  EXPECT_TRUE(play.Frozen);
  EXPECT_FLOAT_EQ(play.ScrollBPM, 0.0f);
  EXPECT_EQ(logstate.MessageText, "< B R E A K >");
  // A reading of the raw clock, not of the play time. If passes during the freeze set it again,
  // the second would never run out.
  const int32_t freezeTime = play.FreezeTime;
  const double pos = play.PlayPosition;
  while (play.Frozen && play.PlayTimeMs < 3000) {
    Step(10);
    ASSERT_EQ(play.FreezeTime, freezeTime) << "steps during the freeze do not restart it";
    // The pass that ends the freeze may already move the play, so positions are compared only
    // while it holds.
    if (play.Frozen) {
      ASSERT_DOUBLE_EQ(play.PlayPosition, pos);
    }
  }
  EXPECT_FALSE(play.Frozen);
  // The freeze ends on the first pass more than 1000 ms after its start; at exactly 1000 it still
  // holds, so 10 ms passes end it at 1010.
  EXPECT_GT(static_cast<int32_t>(Now()) - freezeTime, 1000);
  EXPECT_LE(static_cast<int32_t>(Now()) - freezeTime, 1010);
  EXPECT_FALSE(play.StageFailed);
  EXPECT_EQ(effects.AttackType, ATTACK_NONE);
  Step(10);
  EXPECT_FALSE(play.Frozen);
  EXPECT_FLOAT_EQ(play.ScrollBPM, 150.0f);
}

TEST_F(Effects, UnknownAttackCodesDoNothingAndStay) {
  LoadText(kLongChart);
  Start();
  RunUntil(500);
  logstate.MessageText.clear();
  Attack(6);
  // This outlasts the timed attacks tested here, of which the shuffle is the longest at ten
  // seconds, so no time limit removes the unknown code either.
  RunUntil(20000, 50);
  EXPECT_EQ(effects.AttackType, 6);
  EXPECT_EQ(settings.RealHiSpeed, 1.0f);
  EXPECT_EQ(settings.HiSpeed, 1.0f);
  EXPECT_FALSE(play.Frozen);
  EXPECT_EQ(logstate.MessageText, "");
}

TEST_F(Effects, TheTimerStepEndsItsOwnTimerOnceThePlayIsOver) {
  struct Case {
    bool quit, playing;
  } cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.quit) + std::to_string(c.playing));
    SetUp();
    constexpr uintptr_t kWindow = 7;
    int fired = 0;
    SetTimer(kWindow, 2, 1, [&](uintptr_t w, uint32_t id) {
      fired++;
      UpdatePlayEffects(w, 0x113, id, timeGetTime());
    });
    play.ChartPlaying = true;
    for (int i = 0; i < 3; i++) {
      ClockAdvance(10);
      DoEvents();
    }
    EXPECT_EQ(fired, 3);
    play.QuitPlay = c.quit;
    play.ChartPlaying = c.playing;
    for (int i = 0; i < 3; i++) {
      ClockAdvance(10);
      DoEvents();
    }
    // Three calls while playing, then one more that finds the play over and ends the timer. Either
    // QuitPlay or a cleared ChartPlaying is enough for that.
    EXPECT_EQ(fired, 4);
  }
}

// Shuffling, on a chart laid out by hand; the play stands at position 0
// with hi-speed 1 unless a case says otherwise.
class Shuffle : public Effects {
 protected:
  void Add(int32_t pos, int32_t ch) {
    ObjRec o;
    o.Position = pos;
    o.Channel = ch;
    chart.ObjList.push_back(o);
    chart.ObjCount = static_cast<int32_t>(chart.ObjList.size());
  }
  void Layout() {
    Add(100, 11);  // on the screen
    Add(200, 13);  // on the screen at hi-speed 1, not at 2
    Add(256, 12);  // exactly at the edge: not beyond it
    // One note on each key lane, plus channels 16, 17, 21 and 1, which the shuffle must leave
    // alone. The three objects above have indexes 0 to 2, so a case with next 3 starts at this
    // row.
    for (int32_t ch : {11, 12, 13, 14, 15, 18, 19, 16, 17, 21, 1}) Add(300, ch);
    for (int32_t ch : {11, 11, 12, 13, 14, 15, 18, 19}) Add(320, ch);  // two on one lane
    Add(350, 13);
    Add(384, 14);  // from here on beyond the look-ahead
    Add(500, 15);
  }
  static std::vector<int32_t> Channels() {
    std::vector<int32_t> v;
    for (const ObjRec& o : chart.ObjList) v.push_back(o.Channel);
    return v;
  }
  // A multiset keeps two notes on one lane as two entries, so a doubled lane cannot pass for a
  // permutation.
  static std::multiset<int32_t> ChannelsAt(int32_t pos, bool keyLanesOnly = true) {
    std::multiset<int32_t> s;
    for (const ObjRec& o : chart.ObjList)
      if (o.Position == pos && (!keyLanesOnly || (o.Channel >= 11 && o.Channel <= 19 && o.Channel != 16 && o.Channel != 17)))
        s.insert(o.Channel);
    return s;
  }
};

const std::multiset<int32_t> kSevenLanes = {11, 12, 13, 14, 15, 18, 19};

TEST_F(Shuffle, KeyNotesOffTheScreenGetDistinctLanesAndEverythingElseStays) {
  // A note moves when its distance from the play position times the hi-speed is above 256 and the
  // distance itself is below 384. At hi-speed 2 the note at 200 gives 400 and moves, while the one
  // at 100 gives 200 and stays. From position -50 the note at 256 is 306 away and moves, while the
  // one at 350 is 400 away and stays.
  struct Case {
    double playPos;
    int32_t next;
    float hs;
    std::set<int32_t> movingPositions;
  } cases[] = {
      {0, 0, 1.0f, {300, 320, 350}},
      {0, 0, 2.0f, {200, 256, 300, 320, 350}},
      {0, 3, 2.0f, {300, 320, 350}},  // objects before the next one are not walked
      {-50, 0, 1.0f, {256, 300, 320}},  // the look-ahead ends at 334
      {0, 0, 0.5f, {}},               // the screen reaches to 512
      {0, 0, 0.0f, {}},               // no hi-speed: nothing is measured
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("pos " + std::to_string(c.playPos) + " next " + std::to_string(c.next) + " hs " + std::to_string(c.hs));
    SetUp();
    Layout();
    const std::vector<ObjRec> before = chart.ObjList;
    play.PlayPosition = c.playPos;
    play.NextObjIndex = c.next;
    settings.HiSpeed = c.hs;
    std::map<size_t, std::set<int32_t>> seen;
    // With seven equally likely lanes, the chance that a note misses one of them in 300 calls is
    // about 7 x (6/7)^300, far below 1e-15.
    for (int call = 0; call < 300; call++) {
      ShuffleLanes();
      ASSERT_EQ(ChannelsAt(300), kSevenLanes) << "seven notes of one position stay a permutation";
      const std::multiset<int32_t> row8 = ChannelsAt(320);
      ASSERT_EQ(std::set<int32_t>(row8.begin(), row8.end()).size(), 7u) << "the eighth note shares a lane";
      ASSERT_EQ(row8.size(), 8u);
      for (size_t i = 0; i < chart.ObjList.size(); i++) seen[i].insert(chart.ObjList[i].Channel);
    }
    for (size_t i = 0; i < chart.ObjList.size(); i++) {
      const ObjRec& o = chart.ObjList[i];
      EXPECT_EQ(o.Position, before[i].Position);
      const bool keyLane = before[i].Channel >= 11 && before[i].Channel <= 19 && before[i].Channel != 16 &&
                           before[i].Channel != 17;
      if (keyLane && c.movingPositions.count(o.Position)) {
        EXPECT_EQ(seen[i].size(), 7u) << "object " << i << " visits every key lane";
      } else {
        EXPECT_EQ(seen[i], std::set<int32_t>{before[i].Channel}) << "object " << i << " stays";
      }
    }
  }
}

TEST_F(Shuffle, EachOfTheSevenLanesIsEquallyLikely) {
  Add(300, 11);
  std::map<int32_t, int> counts;
  for (int call = 0; call < 7000; call++) {
    ShuffleLanes();
    counts[chart.ObjList[0].Channel]++;
  }
  ASSERT_EQ(counts.size(), 7u);
  for (const auto& [ch, n] : counts) {
    EXPECT_NE(kSevenLanes.count(ch), 0u);
    // Each lane should come up 1000 times with a standard deviation of about 29, so the limits lie
    // some five deviations out.
    EXPECT_GT(n, 850) << ch;
    EXPECT_LT(n, 1150) << ch;
  }
}

TEST_F(Shuffle, EndsWithARandomSourceStuckOnOneValue) {
  // A shuffle that redraws until it finds a free lane would never return with a constant source.
  // 5.5 / 9 falls in the sixth of nine equal parts, which over channels 11 to 19 is 16, not a key
  // lane.
  for (double stuck : {0.0, 5.5 / 9, 0.9999999, 1.0}) {
    SCOPED_TRACE(stuck);
    SetUp();
    Layout();
    RndSetHook([stuck] { return stuck; });
    ShuffleLanes();
    RndSetHook(nullptr);
    EXPECT_EQ(ChannelsAt(300), kSevenLanes);
    EXPECT_EQ(ChannelsAt(320).size(), 8u);
    EXPECT_EQ(ChannelsAt(300, false).count(16), 1u);
  }
}

TEST_F(Shuffle, ShuffleAttackMovesLanesForTenSecondsOnly) {
  Layout();
  play.ChartPlaying = true;
  Attack(ATTACK_SHUFFLE);
  std::set<int32_t> lanesOf350;
  // EffectStep does not move the play, so the rows stay within the shuffled range for the whole
  // run. The attack must still be on at exactly 10000 ms; the loop leaves with the clock at 10050.
  while (static_cast<int32_t>(Now()) - effects.AttackTime <= 10000) {
    EffectStep();
    ASSERT_EQ(effects.AttackType, ATTACK_SHUFFLE);
    ASSERT_EQ(ChannelsAt(300), kSevenLanes);
    lanesOf350.insert(*ChannelsAt(350).begin());
    ClockAdvance(50);
  }
  EXPECT_EQ(lanesOf350.size(), 7u);
  EXPECT_EQ(logstate.MessageText, "< S H F F U L E ! >");
  EffectStep();  // one last shuffle, then the recovery
  EXPECT_EQ(effects.AttackType, ATTACK_RECOVERY);
  // RealHiSpeed was 1 all along, so the recovery has no gap to close and ends in its first step.
  EffectStep();
  EXPECT_EQ(effects.AttackType, ATTACK_NONE);
  const std::vector<int32_t> after = Channels();
  for (int i = 0; i < 50; i++) {
    ClockAdvance(50);
    EffectStep();
  }
  EXPECT_EQ(Channels(), after);
}

TEST_F(Effects, TileGridCoversTheScreenOnceAndDropsLieIn480To960) {
  InitTileFall();
  // Counts the tiles over each pixel, so a gap shows as 0 and an overlap as 2. The screen takes 20
  // x 15 = 300 tiles of 32 x 32.
  std::vector<int> cover(640 * 480, 0);
  std::set<int16_t> drops;
  for (int i = 0; i < TILE_COUNT; i++) {
    const Rect& r = effects.TileRects[static_cast<size_t>(i)];
    ASSERT_EQ(r.right - r.left, 32);
    ASSERT_EQ(r.bottom - r.top, 32);
    ASSERT_GE(r.left, 0);
    ASSERT_GE(r.top, 0);
    ASSERT_LE(r.right, 640);
    ASSERT_LE(r.bottom, 480);
    for (int y = r.top; y < r.bottom; y++)
      for (int x = r.left; x < r.right; x++) cover[static_cast<size_t>(y * 640 + x)]++;
    const int16_t d = effects.TileDrop[static_cast<size_t>(i)];
    EXPECT_GE(d, 480);
    EXPECT_LE(d, 960);
    drops.insert(d);
  }
  EXPECT_EQ(std::count(cover.begin(), cover.end(), 1), 640 * 480);
  EXPECT_EQ(effects.TileRects[21].left, 32);  // row by row, 20 to a row
  EXPECT_EQ(effects.TileRects[21].top, 32);
  EXPECT_GT(drops.size(), 100u);

  // The drop is rnd x 480 rounded, halves to even, plus 480.
  const std::pair<double, int16_t> rounding[] = {
      {0.0, 480}, {16.0 / 1024, 488}, {48.0 / 1024, 502}, {0.5, 720}, {0.9999999, 960}};
  // The two halves go opposite ways: 16 / 1024 x 480 = 7.5 becomes 8 and 48 / 1024 x 480 = 22.5
  // becomes 22, hence 488 and 502. 0.9999999 x 480 rounds up to 480, so the upper limit of 960
  // does occur.
  for (const auto& [r, drop] : rounding) {
    // A C++17 lambda cannot capture a structured binding directly, so r is copied under its own
    // name.
    RndSetHook([r = r] { return r; });
    InitTileFall();
    EXPECT_EQ(effects.TileDrop[0], drop) << r;
    EXPECT_EQ(effects.TileDrop[299], drop) << r;
  }
  RndSetHook(nullptr);
}

}  // namespace
