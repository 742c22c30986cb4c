// The judgement of single notes: grades against the windows, gauge, score,
// judge points, combo, and the special cases of early presses, misses,
// steady offsets, auto-played lanes, the hard gauge and the class.
#include <cmath>

#include "tests/engine/play_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {

// Small one-lane charts are written straight into the object list, without parsing a text, and
// JudgeNote is called on them with the play position set by hand. Building a chart also resets the
// play state, so a test changes the gauge or the last offset only after MakeChart, while options
// such as the hard gauge must be set before it. Hits within a test are linked through the combo
// and the remembered timing offset, so their order matters.
class Judge : public PlayFixture {
 protected:
  // n notes of lane 0 (channel 11) every 48 units from 480, rank r.
  void MakeChart(int n, int rank = 2, float gaugeUnit = 0.5f) {
    chart.ObjList.clear();
    for (int i = 0; i < n; i++) {
      ObjRec o;
      o.Channel = 11;
      o.Position = 480 + 48 * i;
      chart.ObjList.push_back(o);
    }
    chart.ObjCount = n;
    chart.TotalNotes[0] = n;
    chart.GaugeUnit[0] = chart.GaugeUnit[1] = gaugeUnit;
    // A PERFECT earns two of these units, so a run of nothing else totals 200000 whatever n is.
    chart.ScoreUnit[0] = chart.ScoreUnit[1] = 100000.0 / n;
    // The table holds four windows per rank, one rank after the other; rank 2 starts at entry 8.
    for (int i = 0; i < 4; i++) chart.JudgeWindows[i] = chart.JudgeWindowTable[rank * 4 + i];
    ResetPlayState();
    play.StageFailed = false;  // the play loop clears it when a play starts
  }
  // Judges note i as hit `difference` units late from a clock position.
  bool HitAt(int i, double difference, float& d) {
    play.PlayPosition = chart.ObjList[static_cast<size_t>(i)].Position + difference;
    // With a distance of 0 and the flag false, JudgeNote works out the lateness from the position
    // set above and hands it back in d.
    return JudgeNote(i, 0, false, d);
  }
};

}  // namespace

TEST_F(Judge, GradesAgainstEveryRanksWindows) {
  struct Case {
    int rank;
    double diff;  // units late (negative: early)
    int grade;
    float gauge;  // change, normal gauge with unit 0.5
    double score; // in ScoreUnits
    // 18 minus the units off in either direction, doubled once it falls below zero: 7.9 off gives
    // 10.1, while 30 off gives -12 and so -24.
    float jpts;
    int combo;    // after one earlier hit (combo 1 before)
    bool judged;  // returned true
  };
  // Windows per rank: (r+1) x 1, 2, 6, 8.
  const Case cases[] = {
      {0, 0.9, GRADE_PERFECT, 0.5f, 2, 17.1f, 2, true},
      {0, 1.0, GRADE_GREAT, 0.5f, 1, 17.0f, 2, true},
      {0, -1.9, GRADE_GREAT, 0.5f, 1, 16.1f, 2, true},
      {0, 2.0, GRADE_GOOD, 0.5f / 3, 0.5, 16.0f, 2, true},
      {0, 7.9, GRADE_BAD, -1.0f, 0, 10.1f, 0, true},
      {0, 8.0, GRADE_POOR, -3.0f, 0, 10.0f, 0, true},
      {1, 1.9, GRADE_PERFECT, 0.5f, 2, 16.1f, 2, true},
      {1, 3.9, GRADE_GREAT, 0.5f, 1, 14.1f, 2, true},
      {1, 11.9, GRADE_GOOD, 0.5f / 3, 0.5, 6.1f, 2, true},
      {1, -15.9, GRADE_BAD, -1.0f, 0, 2.1f, 0, true},
      {1, 16.0, GRADE_POOR, -3.0f, 0, 2.0f, 0, true},
      {2, 2.5, GRADE_PERFECT, 0.5f, 2, 15.5f, 2, true},
      {2, 3.0, GRADE_GREAT, 0.5f, 1, 15.0f, 2, true},
      {2, 17.9, GRADE_GOOD, 0.5f / 3, 0.5, 0.1f, 2, true},
      {2, 18.0, GRADE_BAD, -1.0f, 0, 0.0f, 0, true},
      {2, 23.9, GRADE_BAD, -1.0f, 0, -11.8f, 0, true},
      {2, 30.0, GRADE_POOR, -3.0f, 0, -24.0f, 0, true},
      {3, 3.9, GRADE_PERFECT, 0.5f, 2, 14.1f, 2, true},
      {3, 7.9, GRADE_GREAT, 0.5f, 1, 10.1f, 2, true},
      {3, 23.9, GRADE_GOOD, 0.5f / 3, 0.5, -11.8f, 2, true},
      {3, 31.9, GRADE_BAD, -1.0f, 0, -27.8f, 0, true},
      {3, 32.0, GRADE_POOR, -3.0f, 0, -28.0f, 0, true},
      // Too early: POOR that keeps the combo and the note armed.
      {2, -24.0, GRADE_POOR, -3.0f, 0, -12.0f, 1, false},
      {3, -32.0, GRADE_POOR, -3.0f, 0, -28.0f, 1, false},
  };
  // A difference equal to a window already belongs to the next grade: at rank 2 the windows are 3,
  // 6, 18 and 24, so 2.5 is PERFECT, 3.0 is GREAT and 18.0 is BAD.
  for (const Case& c : cases) {
    SCOPED_TRACE("rank " + std::to_string(c.rank) + " diff " + std::to_string(c.diff));
    MakeChart(3, c.rank);
    float d = 0;
    ASSERT_TRUE(HitAt(0, 0.0001, d));  // combo 1 first
    // The middle of the gauge keeps both the gains and the losses clear of its ends, so the full
    // change can be measured.
    play.Gauge[0] = 50;
    // An offset far from the last one: no steady-offset bonus.
    play.LastTimingOffset[0] = 1000;
    const double score0 = play.Score[0];
    const float jpts0 = play.JPts[0];
    const bool r = HitAt(1, c.diff, d);
    EXPECT_EQ(r, c.judged);
    EXPECT_EQ(play.LastGrade[0], c.grade);
    // The counters run from PERFECT at 0 to POOR at 4, the reverse of the grade values. The
    // opening hit was a PERFECT too, hence 2 in that case.
    EXPECT_EQ(play.JudgeCounts[0][4 - c.grade], c.grade == GRADE_PERFECT ? 2 : 1);
    EXPECT_NEAR(play.Gauge[0] - 50.0f, c.gauge, 1e-4);
    EXPECT_NEAR((play.Score[0] - score0) / chart.ScoreUnit[0], c.score, 1e-9);
    EXPECT_NEAR(play.JPts[0] - jpts0, c.jpts, 1e-4);
    EXPECT_EQ(play.Combo[0], c.combo);
    EXPECT_EQ(chart.ObjList[1].Judged, c.judged);
    // Two judgements at 18 points each. A press that is too early adds its 18 to the maximum as
    // well, although the note stays armed.
    EXPECT_EQ(play.JPtsMax[0], 36);
    EXPECT_FLOAT_EQ(d, static_cast<float>(std::fabs(c.diff)));
  }
}

TEST_F(Judge, HardGaugeStepsAndFailing) {
  struct Case {
    double diff;
    float before, after;
    bool failed;
    double score;
  } cases[] = {
      {0.5, 50, 50.05f, false, 2},
      {4.0, 50, 50.025f, false, 1},
      {10.0, 50, 50.01f, false, 0},  // GOOD scores nothing on the hard gauge
      {20.0, 50, 49.0f, false, 0},
      {30.0, 50, 48.0f, false, 0},
      {48.0, 50, 48.0f, false, 0},   // a miss costs 2 on the hard gauge
      {30.0, 1.5f, 0.0f, true, 0},   // below zero: failed
      {30.0, 2.0f, 0.0f, false, 0},  // exactly zero: not failed
      {20.0, 0.5f, 0.0f, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("diff " + std::to_string(c.diff) + " from " + std::to_string(c.before));
    // Set before MakeChart because the reset inside it chooses the starting gauge, 100 here.
    options.HardGauge = true;
    MakeChart(2);
    EXPECT_FLOAT_EQ(play.Gauge[0], 100.0f);
    play.Gauge[0] = c.before;
    play.LastTimingOffset[0] = 1000;
    float d = 0;
    play.PlayPosition = chart.ObjList[0].Position + c.diff;
    // The 48.0 row stands for a miss and passes the distance itself; the other rows pass 0 and are
    // timed from the position.
    JudgeNote(0, c.diff == 48.0 ? 48.0f : 0.0f, false, d);
    EXPECT_NEAR(play.Gauge[0], c.after, 1e-4);
    // Failing needs a result below zero before the clamp: 1.5 - 2 fails, while 2.0 - 2 leaves an
    // empty gauge and the play goes on.
    EXPECT_EQ(play.StageFailed, c.failed);
    EXPECT_NEAR(play.Score[0] / chart.ScoreUnit[0], c.score, 1e-9);
  }
}

TEST_F(Judge, MissCostsSixAndSixtyPointsOnTheNormalGauge) {
  MakeChart(3);
  float d = 0;
  HitAt(0, 0.1, d);
  HitAt(1, 0.2, d);
  play.Gauge[0] = 50;
  JudgeNote(2, MISS_DISTANCE, false, d);
  // A miss first costs the 3 of a POOR, then 3 more: 50 to 47 to 44. The drawn gauge is taken at
  // 47, less 20, which gives 27.
  EXPECT_FLOAT_EQ(play.Gauge[0], 44.0f);
  EXPECT_FLOAT_EQ(play.GaugeDisplay[0], 27.0f) << "the drawn gauge drops 20 before the extra 3";
  // The two hits give a full 36 although they were 0.1 and 0.2 late: each lies within one unit of
  // the offset before it, which starts at 0 after a reset, and so counts as exact.
  EXPECT_FLOAT_EQ(play.JPts[0], 36.0f - 60.0f);
  EXPECT_EQ(play.Combo[0], 0);
  EXPECT_EQ(play.MaxCombo[0], 2);
  EXPECT_EQ(play.JudgeCounts[0][4], 1);
  EXPECT_TRUE(play.PoorBgaShown);
  EXPECT_EQ(play.JudgeColor, 0x0000FFu);
}

TEST_F(Judge, EarlyPressKeepsTheNoteArmedThenTheOnTimePressJudgesIt) {
  MakeChart(2);
  float d = 0;
  HitAt(0, 0.0, d);
  EXPECT_FALSE(HitAt(1, -30.0, d));
  EXPECT_EQ(play.Combo[0], 1);
  EXPECT_FALSE(chart.ObjList[1].Judged);
  // The early press is counted as a POOR at once, so this one note ends up with two entries in the
  // counters.
  EXPECT_EQ(play.JudgeCounts[0][4], 1);
  EXPECT_TRUE(HitAt(1, 0.3, d));
  EXPECT_EQ(play.Combo[0], 2);
  EXPECT_TRUE(chart.ObjList[1].Judged);
}

TEST_F(Judge, SteadyOffsetWithinOneUnitCountsAsExact) {
  MakeChart(4);
  float d = 0;
  HitAt(0, 10.0, d);  // outside GREAT: offset forgotten
  EXPECT_FLOAT_EQ(play.LastTimingOffset[0], 0.0f);
  // 4.2 is more than one unit from the forgotten offset of 0, so it is graded as it stands and
  // becomes the offset to compare with next.
  HitAt(1, 4.2, d);
  EXPECT_EQ(play.LastGrade[0], GRADE_GREAT);
  EXPECT_FLOAT_EQ(d, 4.2f);
  const float before = play.JPts[0];
  // 4.9 alone would be a GREAT, but it is only 0.7 from the 4.2 before it, so the distance becomes
  // 0 and the hit earns the full 18 points.
  HitAt(2, 4.9, d);
  EXPECT_EQ(play.LastGrade[0], GRADE_PERFECT);
  EXPECT_FLOAT_EQ(d, 0.0f);
  EXPECT_FLOAT_EQ(play.JPts[0] - before, 18.0f);
  HitAt(3, 6.5, d);  // outside GREAT again
  EXPECT_EQ(play.LastGrade[0], GRADE_GOOD);
}

TEST_F(Judge, GivenDistanceStandsInForTheTiming) {
  MakeChart(1);
  play.PlayPosition = 480 + 40;  // would be a POOR
  float v = 2.0f;
  // The flag makes JudgeNote use v in place of the 40 units the position would give.
  EXPECT_TRUE(JudgeNote(0, 0, true, v));
  EXPECT_EQ(play.LastGrade[0], GRADE_PERFECT);
  EXPECT_FLOAT_EQ(v, 2.0f);
}

TEST_F(Judge, ComboBreakAndMilestones) {
  struct Case {
    int hits;
    bool breakShown;
  } cases[] = {{10, false}, {11, true}};
  for (const Case& c : cases) {
    // One note more than the hits, left over for the POOR that breaks the combo.
    MakeChart(c.hits + 1);
    float d = 0;
    for (int i = 0; i < c.hits; i++) HitAt(i, 0.1, d);
    // 1 stands for a two-digit combo, with the tens stored first; -1 below means there is no combo
    // to draw.
    EXPECT_EQ(play.ComboDigitCount[0], 1);
    EXPECT_EQ(play.ComboDigits[0][0], 1);
    EXPECT_EQ(play.ComboDigits[0][1], c.hits % 10);
    HitAt(c.hits, 30, d);
    // A lost combo is shown only when it was longer than ten.
    EXPECT_EQ(play.ComboBreakShown, c.breakShown) << c.hits;
    if (c.breakShown) {
      EXPECT_FLOAT_EQ(play.ComboBreakCount, 11.0f);
    }
    EXPECT_EQ(play.ComboDigitCount[0], -1);
  }
  MakeChart(101);
  float d = 0;
  for (int i = 0; i < 99; i++) HitAt(i, 0.1, d);
  EXPECT_FALSE(play.ComboMilestoneShown);
  HitAt(99, 0.1, d);
  EXPECT_TRUE(play.ComboMilestoneShown);
  EXPECT_EQ(play.MaxCombo[0], 100);
  HitAt(100, 30, d);
  EXPECT_EQ(play.MaxCombo[0], 100);
}

TEST_F(Judge, AutoPlayedLaneShowsItsEffectAndCountsNothing) {
  MakeChart(1);
  play.LaneAutoplay[0] = true;
  play.Gauge[0] = 50;
  float d = 0;
  EXPECT_FALSE(HitAt(0, 0, d));
  // The effect is set although JudgeNote returns false and leaves the gauge, points and combo
  // alone.
  EXPECT_EQ(play.LaneBombKind[0], 3);
  EXPECT_FLOAT_EQ(play.Gauge[0], 50.0f);
  EXPECT_EQ(play.JPtsMax[0], 0);
  EXPECT_EQ(play.Combo[0], 0);
}

TEST_F(Judge, NothingIsJudgedDuringTheFailedFadeOrForObjectsThatAreNoNotes) {
  MakeChart(1);
  float d = 0;
  play.TransitionState = TRANS_FAILED;
  EXPECT_FALSE(HitAt(0, 0, d));
  play.TransitionState = TRANS_NONE;
  EXPECT_FALSE(JudgeNote(-1, 0, false, d));
  EXPECT_FALSE(JudgeNote(5, 0, false, d));
  chart.ObjList[0].Channel = 1;
  EXPECT_FALSE(JudgeNote(0, 0, false, d));
  // A maximum still at 0 shows that none of the four calls above got as far as counting a
  // judgement.
  EXPECT_EQ(play.JPtsMax[0], 0);
}

TEST_F(Judge, DoublePlaySidesJudgeOnPlayerOne) {
  MakeChart(2);
  chart.ObjList[1].Channel = 21;
  // Channel 21 is on the second side; sending that side to player 0 lets both notes build one
  // combo.
  chart.SidePlayer[1] = 0;
  float d = 0;
  HitAt(0, 0, d);
  HitAt(1, 0, d);
  EXPECT_EQ(play.Combo[0], 2);
  EXPECT_EQ(play.Combo[1], 0);
}

TEST_F(Judge, ClassBoundaries) {
  struct Case {
    float ratio;
    int cls;
  } cases[] = {{1.0f, 0}, {0.95f, 0}, {0.9499f, 1}, {0.90f, 1}, {0.8999f, 2}, {0.80f, 2},
               {0.7999f, 3}, {0.70f, 3}, {0.6999f, 4}, {0.50f, 4}, {0.4999f, 5},
               {0.30f, 5}, {0.2999f, 6}, {0.0f, 6}, {-0.5f, 6}, {NAN, 6}};
  // The lower bounds belong to the better class, so 0.95 is still 0. Ratios below zero can occur
  // because misses take points away, and they share the last class with NaN.
  for (const Case& c : cases) EXPECT_EQ(ClassFromRatio(c.ratio), c.cls) << c.ratio;
}
