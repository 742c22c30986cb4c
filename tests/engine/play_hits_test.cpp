// Scripted key presses at chosen lateness through the running clock, for
// every #RANK, at several tempos and real hi-speeds: the windows are chart
// units, so in milliseconds they narrow as the scroll speeds up.
#include <cmath>

#include "tests/engine/play_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {

// Each combination of tempo, hi-speed, rank and kind loads a chart of two notes, hits the first on
// time, then presses the second, or lets it pass, at a lateness taken from the chart's own
// windows. The grade, gauge change, combo and judged flag that follow are compared with one row of
// a table. The clock moves in whole milliseconds, so a wanted lateness is met only to within one
// step of scroll. A last test makes auto-play fall behind through one long frame.
class Hits : public PlayFixture {};

// The midpoints leave room for the clock's rounding: PERFECT at rank 0 is aimed at 0.5 of its 1
// unit, and the fastest scroll here, 200 x 1.5 / 1250, overshoots by less than 0.24.
enum Kind { PERFECT_MID, GREAT_MID, GOOD_MID, BAD_MID, POOR_LATE, EARLY, MISSED };

}  // namespace

TEST_F(Hits, LatenessAgainstEachRanksWindowsAtSeveralTempos) {
  const float bpms[] = {120, 150, 200};
  const float rhss[] = {1.0f, 1.5f};
  struct Expect {
    Kind kind;
    int grade;
    float gauge;  // change of the gauge (unit 1.0)
    int combo;    // after one earlier hit
    bool judged;
  } expects[] = {
      {PERFECT_MID, GRADE_PERFECT, 1.0f, 2, true},
      {GREAT_MID, GRADE_GREAT, 1.0f, 2, true},
      {GOOD_MID, GRADE_GOOD, 1.0f / 3, 2, true},
      {BAD_MID, GRADE_BAD, -1.0f, 0, true},
      {POOR_LATE, GRADE_POOR, -3.0f, 0, true},
      {EARLY, GRADE_POOR, -3.0f, 1, false},
      {MISSED, GRADE_POOR, -6.0f, 0, true},
  };
  for (float bpm : bpms)
    for (float rhs : rhss)
      for (int rank = 0; rank <= 3; rank++)
        for (const Expect& e : expects) {
          SCOPED_TRACE("bpm " + std::to_string(bpm) + " rhs " + std::to_string(rhs) + " rank " +
                       std::to_string(rank) + " kind " + std::to_string(e.kind));
          SetUp();
          settings.RealHiSpeed = rhs;
          // #TOTAL 2 shared by two notes gives the gauge unit of 1.0 that the table's gauge column
          // assumes.
          LoadText(Bms({"#BPM " + std::to_string(static_cast<int>(bpm)), "#RANK " + std::to_string(rank),
                        "#TOTAL 2", "#00111:01", "#00211:01"}));
          const int32_t* W = chart.JudgeWindows;
          ASSERT_EQ(W[3], 8 * (rank + 1));
          double units = 0;
          switch (e.kind) {
            case PERFECT_MID: units = W[0] / 2.0; break;
            case GREAT_MID: units = (W[0] + W[1]) / 2.0; break;
            case GOOD_MID: units = (W[1] + W[2]) / 2.0; break;
            case BAD_MID: units = (W[2] + W[3]) / 2.0; break;
            // Even at rank 3 this is 36 units, below the 48 at which the miss check takes the
            // note, so the press still finds it.
            case POOR_LATE: units = W[3] + 4; break;
            case EARLY: units = -(W[3] + 4); break;
            case MISSED: units = 0; break;
          }
          Start();
          const std::vector<int32_t> notes = NoteIndexes();
          ASSERT_EQ(notes.size(), 2u);
          // The first note on time.
          const double perMs = bpm * rhs / 1250.0;
          while (play.PlayPosition < chart.ObjList[static_cast<size_t>(notes[0])].Position) Step(1);
          ASSERT_TRUE(Press(0).judged);
          Release(0);
          const float gauge0 = play.Gauge[0];
          const double notePos = chart.ObjList[static_cast<size_t>(notes[1])].Position;
          // The analytic press time in milliseconds, reached on the 1 ms clock.
          const double pressMs = (notePos + units) / perMs;
          PressResult r;
          if (e.kind == MISSED) {
            // Checking after each millisecond catches the note on the first step at or past 48
            // units, so the overshoot stays within one step.
            while (!chart.ObjList[static_cast<size_t>(notes[1])].Judged) {
              Step(1);
              MissCheck();
            }
            // Nothing was pressed, so the flag is filled in by hand to match the table; the note's
            // own Judged flag ended the loop.
            r.judged = true;
            EXPECT_GE(play.PlayPosition - notePos, 48.0);
            EXPECT_LT(play.PlayPosition - notePos, 48.0 + perMs + 1e-9);
          } else {
            while (play.PlayTimeMs < pressMs) Step(1);
            const double late = play.PlayPosition - notePos;
            EXPECT_LT(std::fabs(late - units), perMs + 1e-9);
            r = Press(0);
          }
          EXPECT_EQ(r.judged, e.judged);
          EXPECT_EQ(play.LastGrade[0], e.grade);
          EXPECT_NEAR(play.Gauge[0] - gauge0, e.gauge, 1e-4);
          EXPECT_EQ(play.Combo[0], e.combo);
          EXPECT_EQ(chart.ObjList[static_cast<size_t>(notes[1])].Judged, e.judged);
        }
}

TEST_F(Hits, AutoPlayReachedLateByAStallIsGradedByItsLateness) {
  settings.DEMOMode = true;
  LoadText(Bms({"#BPM 150", "#00111:01", "#00112:01"}));
  Start();
  // One stall takes the clock to 10 units past both notes at once.
  const double ms = MsAt(192 + 10, 150);
  // The cast cuts 202 / 0.12 = 1683.3 ms to 1683, which puts both notes about 9.96 units late.
  ClockAdvance(static_cast<uint32_t>(ms));
  ProcessPlayFrame();
  EXPECT_EQ(play.JudgeCounts[0][2], 2) << "both GOOD at about 10 units";
  EXPECT_EQ(play.Combo[0], 2);
}
