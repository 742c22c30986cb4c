// Courses: the stages loaded as one chart, the stage change at play time
// (header, windows of the new stage's rank, loaded-sound marks), the loading
// time taken out of the clock, and aborted loads.
#include <cmath>

#include "tests/engine/play_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {

// Stages are small charts written to the temporary directory; BMSLoadCourse turns the rows of
// course.CourseSongs into one object list. Tests then look up the CH_SONGCHANGE objects with Find
// and step the play across them, or raise options.LoadAbort from the load hook to stop a load
// partway. All of it goes through globals that the fixture's SetUp has to reset first.
class Course : public PlayFixture {
 protected:
  void AddRow(const std::string& path, const std::string& title = "", const std::string& artist = "") {
    SongRecord r;
    r.Path = path;
    r.Title = title;
    r.Artist = artist;
    course.CourseSongs.push_back(r);
    // Set again after each row so that it agrees with the vector; the cast to uint8_t would wrap
    // to 0 at 256 rows.
    course.CourseInfo.SongCount = static_cast<uint8_t>(course.CourseSongs.size());
  }
  // Stage 0 has six notes (four in measure 001, two in 010) and stage 1 has three, which gives the
  // totals of 9 in the tests. Ranks and tempos differ so that a value left over from the other
  // stage shows.
  void TwoStages() {
    AddRow(WriteChart("a.bms", Bms({"#TITLE Alpha", "#ARTIST one", "#BPM 120", "#RANK 0", "#WAV01 a.wav",
                                    "#00111:01010101", "#01012:0101"})),
           "Alpha", "one");
    AddRow(WriteChart("b.bms", Bms({"#TITLE Beta", "#ARTIST two", "#BPM 133.5", "#RANK 3", "#WAV02 b.wav",
                                    "#00011:0101", "#00113:01"})),
           "Beta", "two");
    settings.CourseLoadMode = 1;
    options.CourseMode = true;
    BMSLoadCourse();
  }
  static int32_t Find(int32_t channel, int32_t value) {
    for (int32_t i = 0; i < chart.ObjCount; i++) {
      const ObjRec& o = chart.ObjList[static_cast<size_t>(i)];
      if (o.Channel == channel && o.Value == value) return i;
    }
    return -1;
  }
};

}  // namespace

TEST_F(Course, StagesFollowEachOtherWithAGapMeasure) {
  TwoStages();
  // Stage 0 ends in its measure 010: it occupies 2..12, the gap is 13, stage
  // 1 starts at 14.
  const int32_t ch0 = Find(CH_SONGCHANGE, 0), ch1 = Find(CH_SONGCHANGE, 1);
  ASSERT_GE(ch0, 0);
  ASSERT_GE(ch1, 0);
  EXPECT_EQ(chart.ObjList[static_cast<size_t>(ch0)].Measure, 1);
  EXPECT_EQ(chart.ObjList[static_cast<size_t>(ch1)].Measure, 13);
  bool reset = false;
  for (int32_t i = 0; i < chart.ObjCount; i++) {
    const ObjRec& o = chart.ObjList[static_cast<size_t>(i)];
    if (o.Channel == 3 && o.Measure == 14) {
      reset = true;
      EXPECT_FLOAT_EQ(TempoOfObject(o), 133.5f) << "the stage's exact tempo";
    }
  }
  EXPECT_TRUE(reset);
  // AddRow leaves Rank and BPM unset, so these values have to come from the chart files.
  EXPECT_EQ(course.CourseSongs[0].Rank, 0);
  EXPECT_EQ(course.CourseSongs[1].Rank, 3);
  EXPECT_FLOAT_EQ(course.CourseSongs[1].BPM, 133.5f);
  EXPECT_EQ(chart.TotalNotes[0], 9);
  EXPECT_EQ(chart.CourseStage, 0);
}

TEST_F(Course, StageChangeSwapsHeaderAndWindowsAndKeepsTheClock) {
  FakeWavs wavs;
  SetWavControl(&wavs);
  TwoStages();
  // No key is pressed in this test, so the demo mode has to hit all nine notes.
  settings.DEMOMode = true;
  int32_t loads = 0;
  int64_t loadTime = 0;
  // Loading a stage's sounds takes 700 ms of the wall clock.
  SetStageLoadHook([&] {
    loads++;
    ClockAdvance(700);
    loadTime += 700;
  });
  Start();
  const int32_t start = play.PlayStartTime;
  const int32_t change0 = Find(CH_SONGCHANGE, 0), change1 = Find(CH_SONGCHANGE, 1);
  int32_t stage1At = -1;
  while (play.NextObjIndex < chart.ObjCount) {
    const int32_t before = play.NextObjIndex;
    Step(1);
    // True only for the pass that walks past the second change object. One pass may take several
    // objects, hence the comparison of the index before and after it.
    if (before <= change1 && play.NextObjIndex > change1) {
      stage1At = play.PlayTimeMs;
      EXPECT_EQ(chart.CourseStage, 1);
      EXPECT_EQ(chart.ChartHeader.Title, "Beta");
      const int32_t w[4] = {4, 8, 24, 32};
      for (int i = 0; i < 4; i++) EXPECT_EQ(chart.JudgeWindows[i], w[i]);
      EXPECT_EQ(play.CourseStageExScore[0], 2 * 6) << "six PERFECTs in stage 0";
      EXPECT_EQ(logstate.MessageText, "Song: [2] Beta / two");
    }
    // Before stage 0 begins the header is the last stage's, as prepared.
    if (play.NextObjIndex > change0 && play.NextObjIndex <= change1) {
      EXPECT_EQ(chart.ChartHeader.Title, "Alpha");
      const int32_t w[4] = {1, 2, 6, 8};
      for (int i = 0; i < 4; i++) EXPECT_EQ(chart.JudgeWindows[i], w[i]);
    }
  }
  EXPECT_EQ(loads, 2);
  // Shows that the branch for stage 1 ran; otherwise its checks would be skipped unnoticed.
  EXPECT_GE(stage1At, 0);
  EXPECT_EQ(play.PlayStartTime - start, loadTime) << "the loading time is out of the play clock";
  // Nothing was judged late for the time the loading took.
  EXPECT_EQ(play.JudgeCounts[0][0], 9);
  EXPECT_EQ(play.MaxCombo[0], 9);
}

TEST_F(Course, AbortBetweenStagesReadsNoMoreAndPreparesNothing) {
  for (int i = 0; i < 4; i++) AddRow(WriteChart("s" + std::to_string(i) + ".bms", Bms({"#00111:01"})));
  std::vector<int32_t> read;
  SetLoadHook([&](int32_t stage) {
    read.push_back(stage);
    // Raised at stage 1, so the hook must not be called for stages 2 and 3.
    if (stage == 1) options.LoadAbort = true;
  });
  options.CourseMode = true;
  BMSLoadCourse();
  EXPECT_EQ(read, (std::vector<int32_t>{0, 1}));
  // Bar lines come from the preparation step, so finding none shows that it was skipped.
  for (int32_t i = 0; i < chart.ObjCount; i++) EXPECT_NE(chart.ObjList[static_cast<size_t>(i)].Channel, CH_BARLINE);
  EXPECT_TRUE(options.LoadAbort);
}

TEST_F(Course, AbortedChartLoadIsNeitherPreparedNorReportedLoaded) {
  const std::string path = WriteChart("c.bms", Bms({"#WAV01 x.wav", "#00111:01"}));
  SetLoadHook([&](int32_t) { options.LoadAbort = true; });
  // The result tells three endings apart: 1 for loaded, 0 for aborted, -1 for a file that does not
  // exist.
  EXPECT_EQ(BMSLoad(path), 0);
  for (int32_t i = 0; i < chart.ObjCount; i++) EXPECT_NE(chart.ObjList[static_cast<size_t>(i)].Channel, CH_BARLINE);
  SetLoadHook(nullptr);
  EXPECT_EQ(BMSLoad(dir_ + "/missing.bms"), -1);
  EXPECT_NE(LogText().find("file not exist.\r\n"), std::string::npos);
  // The test never clears LoadAbort itself, so a 1 here also shows that an abort does not carry
  // over into a later load.
  EXPECT_EQ(BMSLoad(path), 1);
  EXPECT_NE(LogText().find(" loaded.\r\n"), std::string::npos);
}

TEST_F(Course, EmptyCoursePreparesBarLinesOnly) {
  options.CourseMode = true;
  BMSLoadCourse();
  ASSERT_GT(chart.ObjCount, 0);
  for (int32_t i = 0; i < chart.ObjCount; i++) EXPECT_EQ(chart.ObjList[static_cast<size_t>(i)].Channel, CH_BARLINE);
}
