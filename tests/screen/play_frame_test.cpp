// The play frame's miss check: every note the play leaves 48 units behind
// unhit is judged once as a miss, however many pass in one frame; notes a
// seek skipped and auto-played lanes are never missed.
#include <gtest/gtest.h>

#include <string>

#include "engine/judge.h"
#include "engine/load.h"
#include "engine/play_loop.h"
#include "engine/play_step.h"
#include "screen/play_frame.h"
#include "tests/media/fake_display.h"
#include "tests/screen/field_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {

class MissCheck : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    settings.UserPlay = true;
    settings.WAVLoadmode = 1;
    settings.BMPLoadmode = 1;
    play.LaneAutoplay.fill(false);
    dir_ = MakeTempDir("missck");
  }
  void TearDown() override {
    settings.UserPlay = false;
    FieldTest::TearDown();
  }
  void Load(const std::string& body, int bpm = 120) {
    std::string text = "#PLAYER 1\r\n#BPM " + std::to_string(bpm) + "\r\n" + body;
    ASSERT_EQ(BMSLoad(WriteFile(dir_ + "/c.bms", text)), 1);
  }
  void Start(int32_t measure = 0) {
    ResetPlayState();
    SeekPlayPosition(measure, measure == 0);
    play.ChartPlaying = true;
    play.TransitionState = TRANS_NONE;
  }
  // One pass of the play loop after ms milliseconds.
  static void Step(uint32_t ms) {
    ClockAdvance(ms);
    ProcessPlayFrame();
  }
  static int32_t Count(int grade) { return play.JudgeCounts[0][4 - grade]; }
  static int32_t NotesJudged() {
    int32_t n = 0;
    for (const ObjRec& o : chart.ObjList) n += o.Judged && o.Channel == 11;
    return n;
  }
  std::string dir_;
};

// 16 notes a measure on one lane, 12 units apart: at 120 BPM a 1000 ms
// frame passes eight of them at once.
TEST_F(MissCheck, EveryNoteOfADenseRunIsMissedOnceWhateverTheFrameLength) {
  for (uint32_t frameMs : {1000u, 300u, 17u}) {
    Load("#00111:11111111111111111111111111111111\r\n#00211:01\r\n");
    Start();
    while (play.NextObjIndex < chart.ObjCount) Step(frameMs);
    for (int i = 0; i < 3; ++i) Step(frameMs);
    // Let the last note fall 48 units behind.
    Step(600);
    EXPECT_EQ(Count(GRADE_POOR), 17) << frameMs << " ms frames";
    EXPECT_EQ(Count(GRADE_PERFECT) + Count(GRADE_GREAT) + Count(GRADE_GOOD) + Count(GRADE_BAD), 0);
    EXPECT_EQ(NotesJudged(), 17);
    EXPECT_EQ(play.Combo[0], 0);
    for (int32_t l : play.LaneNextNote) EXPECT_EQ(l, -1);
  }
}

TEST_F(MissCheck, ALateFrameJudgesTheNoteOnceAtTheDistance48) {
  // 1200 BPM: 48 units pass in 50 ms.
  Load("#00111:01\r\n#00211:01\r\n", 1200);
  Start();
  const int32_t first = [] {
    for (int32_t i = 0; i < chart.ObjCount; ++i)
      if (chart.ObjList[static_cast<size_t>(i)].Channel == 11) return i;
    return -1;
  }();
  ASSERT_GE(first, 0);
  const double notePos = chart.ObjList[static_cast<size_t>(first)].Position;
  while (play.PlayPosition < notePos - 40) Step(10);
  EXPECT_EQ(play.LaneNextNote[0], first);
  EXPECT_EQ(play.LaneSound[0], 1);  // the armed note's sound for a press now
  Step(100);
  Step(100);
  EXPECT_EQ(Count(GRADE_POOR), 1);
  EXPECT_TRUE(chart.ObjList[static_cast<size_t>(first)].Judged);
  // A miss by the check costs a further 3 on the normal gauge: the
  // judgement was made at exactly 48.
  EXPECT_FLOAT_EQ(play.Gauge[0], 22.0f - 3.0f - 3.0f);
}

// The lane's first note is armed and hit late; the second, 24 units after
// it, passed the line meanwhile without ever being armed. It still counts.
TEST_F(MissCheck, ANoteThatPassedWhileItsLaneWasBusyIsMissedToo) {
  Load("#00111:0000000000000000000000000101\r\n");
  Start();
  int32_t a = -1, b = -1;
  for (int32_t i = 0; i < chart.ObjCount; ++i)
    if (chart.ObjList[static_cast<size_t>(i)].Channel == 11) (a < 0 ? a : b) = i;
  ASSERT_GE(b, 0);
  const int32_t posB = chart.ObjList[static_cast<size_t>(b)].Position;
  while (play.PlayPosition < posB + 2) Step(10);
  ASSERT_EQ(play.LaneNextNote[0], a);
  float d = 0;
  ASSERT_TRUE(JudgeNote(a, 0, false, d));  // 26 units late: a POOR by the windows, but a hit
  play.LaneNextNote[0] = -1;
  while (play.PlayPosition < posB + 60) Step(10);
  EXPECT_TRUE(chart.ObjList[static_cast<size_t>(b)].Judged);
  EXPECT_EQ(play.JudgeCounts[0][0] + play.JudgeCounts[0][1] + play.JudgeCounts[0][2] + play.JudgeCounts[0][3] +
                play.JudgeCounts[0][4],
            2);
}

TEST_F(MissCheck, NotesASeekSkippedAreNeverMissed) {
  Load("#00111:01010101\r\n#00211:0101\r\n#00311:01\r\n");
  Start(2);  // the start of measure 2
  while (play.NextObjIndex < chart.ObjCount) Step(50);
  Step(1000);
  EXPECT_EQ(Count(GRADE_POOR), 3);  // measures 2 and 3; not the four of measure 1
}

TEST_F(MissCheck, NothingIsMissedWithoutUserPlayOrOnAutoPlayedLanes) {
  struct Case {
    bool userPlay, demo, laneAuto;
  } cases[] = {{false, false, false}, {true, true, false}, {true, false, true}};
  for (const Case& c : cases) {
    settings.UserPlay = c.userPlay;
    settings.DEMOMode = c.demo;
    Load("#00111:0101010101010101\r\n");
    Start();
    play.LaneAutoplay[0] = c.laneAuto;
    while (play.NextObjIndex < chart.ObjCount) Step(100);
    Step(1000);
    EXPECT_EQ(Count(GRADE_POOR), 0) << c.userPlay << c.demo << c.laneAuto;
    EXPECT_EQ(Count(GRADE_PERFECT) + Count(GRADE_GREAT) + Count(GRADE_GOOD) + Count(GRADE_BAD), c.demo ? 8 : 0);
    play.LaneAutoplay[0] = false;
  }
  settings.DEMOMode = false;
}

TEST_F(MissCheck, AFrameBeyondTheLastObjectIsNeitherDrawnNorShown) {
  Load("#00111:01\r\n");
  Start();
  // Within the frame-rate period the count only grows.
  present.FrameRateTime = static_cast<int32_t>(timeGetTime());
  const int32_t shown = present.PresentedFrames;
  PlayFrame(chart.ObjCount + 1);
  EXPECT_EQ(present.PresentedFrames, shown);
  PlayFrame(chart.ObjCount);
  EXPECT_EQ(present.PresentedFrames, shown + 1);
}

TEST_F(MissCheck, ALostDisplaySkipsTheWholeFrameMissCheckIncluded) {
  Load("#00111:01\r\n");
  Start();
  auto log = UseFakeDisplay();
  InitDD();
  SetDisplayFactory(nullptr);
  CreateSurfaces();
  int32_t note = 0;
  while (note < chart.ObjCount && chart.ObjList[static_cast<size_t>(note)].Channel != 11) ++note;
  ASSERT_LT(note, chart.ObjCount);
  play.LaneNextNote[0] = note;
  play.PlayPosition = chart.ObjList[static_cast<size_t>(note)].Position + 60;
  log->lost = true;
  PlayFrame(0);
  EXPECT_TRUE(log->shown.empty());
  EXPECT_FALSE(chart.ObjList[static_cast<size_t>(note)].Judged);
  EXPECT_EQ(play.LaneNextNote[0], note);
  // The next display's surfaces are the fixture's own again.
  display.BackBuffer.reset();
  display.DDObject.reset();
  present.DisplayLost = false;
}

}  // namespace
