// Charts and courses a player may throw at the engine: each plays to its
// end (or the end fade) without a crash, a hang or an index outside its
// table. The sanitizer build checks the indexes and divisions.
#include <cstdint>
#include <cstdio>

#include "tests/engine/play_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {

class BadInput : public PlayFixture {
 protected:
  // Auto-plays the loaded chart through the play loop; true when it reached
  // its end and faded out.
  bool PlaysToTheEnd(uint32_t stepMs = 5) {
    settings.DEMOMode = true;
    settings.PlaySound = true;
    settings.PlayKeySound = true;
    ResetPlayState();
    RunPlayLoop(stepMs, [] { MissCheck(); });
    return play.QuitPlay && play.ReachedEnd && screenstate.ScreenMode == 4;
  }
  static std::string Line(int measure, int channel, const std::string& data) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%03d%02d:", measure, channel);
    return buf + data;
  }
};

}  // namespace

TEST_F(BadInput, EveryObjectAtPositionZero) {
  // Built by hand, unprepared: every channel, tempo and stage change at 0.
  const int32_t channels[] = {1, 3, 4, 6, 7, 8, 11, 12, 16, 18, 19, 21, 26, 29, 31, 49, CH_BARLINE, CH_SONGCHANGE, 17, 27};
  for (int i = 0; i < 2000; i++) {
    ObjRec o;
    o.Channel = channels[i % (sizeof channels / sizeof channels[0])];
    o.Value = (i * 37) % 256;
    if (o.Channel == 3) o.Value = 0;  // and a tempo of 0 among them
    chart.ObjList.push_back(o);
  }
  chart.ObjCount = static_cast<int32_t>(chart.ObjList.size());
  chart.ChartHeader.BPM = 130;
  chart.ChartHeader.Player = 1;
  chart.TotalNotes[0] = 0;  // nothing counted: no graph scale
  EXPECT_TRUE(PlaysToTheEnd());
  // And the same through the reader: all lines in measure 0 at slot 0.
  SetUp();
  std::vector<std::string> l = {"#BPM 150"};
  for (int i = 0; i < 300; i++) l.push_back(Line(0, 11 + i % 9, "01"));
  LoadText(Bms(l));
  EXPECT_TRUE(PlaysToTheEnd());
}

TEST_F(BadInput, OneObjectAndAChartShorterThan150Ms) {
  ObjRec o;
  o.Channel = 11;
  chart.ObjList.push_back(o);
  chart.ObjCount = 1;
  chart.ChartHeader.BPM = 120;
  chart.TotalNotes[0] = 1;
  chart.GaugeColumnMs = 0.3f;  // columns of no width
  EXPECT_TRUE(PlaysToTheEnd(1));
  EXPECT_EQ(play.JudgeCounts[0][0], 1);
  SetUp();
  LoadText(Bms({"#BPM 255", "#00011:01"}));
  EXPECT_TRUE(PlaysToTheEnd(1));
}

TEST_F(BadInput, SixtyFiveThousandFiveHundredThirtyFiveObjects) {
  std::vector<std::string> l = {"#BPM 180"};
  // Two measures (3 bar lines) and 65,532 objects: the list is full.
  int left = 65532;
  for (int m = 0; m < 2; m++)
    for (int ch : {11, 12, 13, 14, 15, 18, 19, 16, 1, 1, 1, 1})
      for (int k = 0; k < 17 && left > 0; k++) {
        int n = std::min(left, 170);
        l.push_back(Line(m, ch, std::string(static_cast<size_t>(n) * 2, '1')));
        left -= n;
      }
  ASSERT_EQ(left, 0);
  LoadText(Bms(l));
  EXPECT_EQ(chart.ObjCount, 65535);
  EXPECT_TRUE(PlaysToTheEnd(3));
}

TEST_F(BadInput, TempoChangesEveryUnit) {
  std::vector<std::string> l = {"#BPM 120"};
  for (int m = 0; m < 3; m++) {
    std::string data;
    for (int k = 0; k < 192; k++) {
      char buf[3];
      std::snprintf(buf, sizeof buf, "%02X", 1 + (k * 7 + m * 13) % 255);
      data += buf;
    }
    l.push_back(Line(m, 3, data));
    l.push_back(Line(m, 11, "0101010101010101"));
  }
  LoadText(Bms(l));
  EXPECT_TRUE(PlaysToTheEnd(7));
  EXPECT_EQ(play.JudgeCounts[0][4], 0);
}

TEST_F(BadInput, CourseWithMissingAndEmptyFiles) {
  const std::string empty = WriteChart("empty.bms", "");
  const std::string fine = WriteChart("fine.bms", Bms({"#BPM 200", "#00111:0101"}));
  for (const std::string& p : {dir_ + "/missing.bms", empty, fine, std::string()}) {
    SongRecord r;
    r.Path = p;
    course.CourseSongs.push_back(r);
  }
  course.CourseInfo.SongCount = 4;
  options.CourseMode = true;
  BMSLoadCourse();
  EXPECT_TRUE(PlaysToTheEnd());
  EXPECT_EQ(chart.CourseStage, 3);
  EXPECT_EQ(play.JudgeCounts[0][0], 2);
}

TEST_F(BadInput, CourseOfMoreThan128StagesWithoutPlayerOneNotes) {
  // Only background sounds and player-2 notes: no player-1 graph scale.
  const std::string p = WriteChart("s.bms", Bms({"#BPM 240", "#PLAYER 2", "#00001:01", "#00021:01"}));
  for (int i = 0; i < 140; i++) {
    SongRecord r;
    r.Path = p;
    r.Title = "stage";
    course.CourseSongs.push_back(r);
  }
  course.CourseInfo.SongCount = 140;
  options.CourseMode = true;
  settings.CourseLoadMode = 1;
  BMSLoadCourse();
  EXPECT_EQ(chart.TotalNotes[0], 0);
  EXPECT_TRUE(PlaysToTheEnd(20));
  EXPECT_EQ(chart.CourseStage, 139);
  // A course header that counts more rows than the course holds.
  SetUp();
  course.CourseInfo.SongCount = 9;
  SongRecord r;
  r.Path = p;
  course.CourseSongs.push_back(r);
  options.CourseMode = true;
  BMSLoadCourse();
  EXPECT_TRUE(PlaysToTheEnd(20));
}

TEST_F(BadInput, ReplayKeyCodesThatMapToNoLane) {
  LoadText(Bms({"#BPM 150", "#00111:0101", "#00112:01"}));
  settings.ShowRec = true;
  replay.PlayRecordEvents.assign(20, PlayRecordEvent{});
  const int32_t codes[] = {0, 5, 99, 1000, -30, INT32_MIN, 30, 11, 12};
  int32_t n = 0;
  for (int32_t c : codes) {
    PlayRecordEvent& e = replay.PlayRecordEvents[static_cast<size_t>(n++)];
    e.Position = 100 + n;
    e.Code = c;
  }
  replay.PlayRecordEventCount = n;
  Start();
  ArmLane(0);
  ArmLane(1);
  // Every failing event ends its pass's replay work; the play goes on.
  for (int i = 0; i < 4000 && play.ReplayCursor < n; i++) Step(1);
  EXPECT_EQ(play.ReplayCursor, n);
  EXPECT_TRUE(play.LaneHeld[0]);
  EXPECT_TRUE(play.LaneHeld[1]);
  // A count beyond the list is never read past it.
  replay.PlayRecordEventCount = 1000;
  for (int i = 0; i < 100; i++) Step(10);
  EXPECT_LE(play.ReplayCursor, 20);
}
