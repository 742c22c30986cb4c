// Chart preparation: bar lines, the sort, scaled positions, duplicate notes,
// key-sound changes and the values derived from a chart.
#include <gtest/gtest.h>

#include "engine/bg_pictures.h"
#include "engine/chart_sounds.h"
#include "tests/engine/bms_fixture.h"

namespace kvt::test {
namespace {

// ---- the sort -----------------------------------------------------------

// Positions with a tag in Value; the order the sort leaves them in.
std::vector<int32_t> SortTags(const std::vector<int32_t>& positions) {
  chart = ChartData();
  for (size_t i = 0; i < positions.size(); ++i) {
    ObjRec o;
    o.Position = positions[i];
    o.Value = static_cast<int32_t>(i);
    chart.ObjList.push_back(o);
  }
  chart.ObjCount = static_cast<int32_t>(positions.size());
  SortObjects();
  std::vector<int32_t> tags;
  for (const ObjRec& o : chart.ObjList) tags.push_back(o.Value);
  return tags;
}

TEST(SortObjects, LeavesEqualPositionsInItsOwnOrder) {
  // Worked by hand through the median-of-three partition steps.
  EXPECT_EQ(SortTags({5, 5}), (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(SortTags({5, 5, 5}), (std::vector<int32_t>{2, 1, 0}));
  EXPECT_EQ(SortTags({2, 1, 2, 0, 2, 1}), (std::vector<int32_t>{3, 1, 5, 4, 0, 2}));
  EXPECT_EQ(SortTags({0, 0, 0, 192}), (std::vector<int32_t>{2, 1, 0, 3}));
  EXPECT_EQ(SortTags({}), (std::vector<int32_t>{}));
  EXPECT_EQ(SortTags({7}), (std::vector<int32_t>{0}));
}

TEST(SortObjects, SortsLargeListsOfEveryShape) {
  std::vector<std::vector<int32_t>> inputs(4);
  for (int i = 0; i < 20000; ++i) {
    inputs[0].push_back(i);                    // sorted
    inputs[1].push_back(20000 - i);            // reversed
    inputs[2].push_back((i * 7919) % 1000);    // many equal keys
    inputs[3].push_back(i % 2 ? i : -i);       // interleaved
  }
  for (const auto& in : inputs) {
    auto tags = SortTags(in);
    ASSERT_EQ(tags.size(), in.size());
    std::vector<bool> seen(in.size());
    for (size_t i = 0; i < tags.size(); ++i) {
      ASSERT_FALSE(seen[tags[i]]);
      seen[tags[i]] = true;
      if (i) {
        ASSERT_LE(in[tags[i - 1]], in[tags[i]]);
      }
    }
  }
}

// ---- bar lines and positions ----------------------------------------------

TEST_F(BmsTest, BarLinesForEveryMeasureAndOneMore) {
  Load("#00311:01\r\n");
  auto bars = OnChannel(CH_BARLINE);
  ASSERT_EQ(bars.size(), 5u);
  for (int m = 0; m < 5; ++m) {
    EXPECT_EQ(bars[m].Measure, m);
    EXPECT_EQ(bars[m].Position, m * 192);
    EXPECT_EQ(bars[m].Value, 0);
  }
  Load("");
  EXPECT_EQ(OnChannel(CH_BARLINE).size(), 2u);
  EXPECT_EQ(chart.ObjCount, 2);
}

TEST_F(BmsTest, MeasureLengthsScalePositions) {
  Load("#00102:0.75\r\n#00111:0001\r\n#00211:01\r\n");
  EXPECT_EQ(chart.MeasureLength[0], 1.0f);
  EXPECT_EQ(OnChannel(11)[0].Position, 264);  // 192 + 96 x 0.75
  EXPECT_EQ(OnChannel(11)[1].Position, 336);  // 192 + 144
  EXPECT_EQ(OnChannel(CH_BARLINE)[3].Position, 528);
}

TEST_F(BmsTest, MeasureStartsRoundPerMeasure) {
  // Each start is rounded from the previous one: 19.2 -> 19, 38.2 -> 38,
  // 57.2 -> 57.
  Load("#00002:0.1\r\n#00102:0.1\r\n#00202:0.1\r\n#00311:01\r\n#00211:0001\r\n");
  auto bars = OnChannel(CH_BARLINE);
  EXPECT_EQ(bars[1].Position, 19);
  EXPECT_EQ(bars[2].Position, 38);
  EXPECT_EQ(bars[3].Position, 57);
  EXPECT_EQ(OnChannel(11)[0].Position, 48);  // 38 + 96 x 0.1 = 47.6
  EXPECT_EQ(OnChannel(11)[1].Position, 57);
}

TEST_F(BmsTest, LastOfManySlotsDoesNotShiftLaterMeasures) {
  // The last of 384 slots lies at 192 of its measure, on the next bar line.
  Load("#00111:" + std::string(383 * 2, '0') + "01\r\n#00102:0.5\r\n#00212:01\r\n#00312:01\r\n");
  auto bars = OnChannel(CH_BARLINE);
  EXPECT_EQ(bars[2].Position, 288);
  EXPECT_EQ(OnChannel(11)[0].Position, 288);
  EXPECT_EQ(OnChannel(12)[0].Position, 288);
  EXPECT_EQ(OnChannel(12)[1].Position, 480);
  EXPECT_EQ(bars[4].Position, 672);
}

TEST_F(BmsTest, MeasuresBeyondTheLengthTableAreWhole) {
  BMSInit();
  chart.CourseBaseMeasure = 2040;
  BMSReadText(ChartPath(), "#00002:0.5\r\n#00802:0.5\r\n#01011:01\r\n#01211:0001\r\n");
  chart.CourseBaseMeasure = 0;
  BMSPrepare();
  // Measures 0..2039 whole, 2040 and 2048 half.
  int32_t start2049 = 2040 * 192 + 96 + 7 * 192 + 96;
  EXPECT_EQ(OnChannel(11)[0].Position, start2049 + 192);  // measure 2050
  EXPECT_EQ(OnChannel(11)[1].Position, start2049 + 3 * 192 + 96);
  auto bars = OnChannel(CH_BARLINE);
  ASSERT_EQ(bars.size(), 2054u);
  for (size_t i = 1; i < bars.size(); ++i) ASSERT_LT(bars[i - 1].Position, bars[i].Position);
}

// ---- duplicates and key sounds -------------------------------------------

TEST_F(BmsTest, DuplicateNoteThatSortsSecondBecomesBackground) {
  Load("#00011:01\r\n#00011:02\r\n");
  // The sort puts the later line's note first, so the earlier one is demoted.
  auto notes = OnChannel(11);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].Value, 2);
  ASSERT_EQ(OnChannel(1).size(), 1u);
  EXPECT_EQ(OnChannel(1)[0].Value, 1);
  EXPECT_EQ(chart.TotalNotes[0], 1);
  ASSERT_EQ(chart.KeySoundChangeCount, 1);
  EXPECT_EQ(chart.KeySoundChanges[0].Value, 2);
}

TEST_F(BmsTest, DuplicatesAcrossMeasureScalingAndSides) {
  // A very short measure rounds two notes onto one spot; the second side
  // counts its own; invisible objects are never duplicates.
  Load("#00102:0.001\r\n#00111:0102\r\n#00112:01\r\n#00121:01\r\n#00121:01\r\n#00131:01\r\n#00131:01\r\n");
  ASSERT_EQ(OnChannel(11).size(), 1u);
  EXPECT_EQ(OnChannel(11)[0].Value, 1);
  EXPECT_EQ(chart.TotalNotes[0], 2);
  EXPECT_EQ(chart.TotalNotes[1], 1);
  EXPECT_EQ(OnChannel(1).size(), 2u);
  EXPECT_EQ(OnChannel(31).size(), 2u);
}

TEST_F(BmsTest, DoublePlayDuplicatesLowerTheJudgedCount) {
  // Both sides are judged for player 1, who holds the whole count.
  Load("#PLAYER 3\r\n#00111:01\r\n#00121:01\r\n#00121:01\r\n");
  EXPECT_EQ(chart.TotalNotes[0], 2);
  EXPECT_EQ(chart.SidePlayer[0], 0);
  EXPECT_EQ(chart.SidePlayer[1], 0);
  EXPECT_EQ(chart.ScoreUnit[0], 50000.0);
}

TEST_F(BmsTest, KeySoundChanges) {
  Load(
      "#00111:0A0A0A0A\r\n"    // one sound throughout: one change at half its first note
      "#00112:000B0B0C\r\n"    // 48: 0B; 96: same; 144: 0C halfway from 96
      "#00216:0D\r\n");
  std::vector<std::tuple<int32_t, int32_t, int32_t>> want = {
      {11, 96, 10}, {12, 120, 11}, {12, 312, 12}, {16, 192, 13}};
  std::vector<std::tuple<int32_t, int32_t, int32_t>> got;
  for (int i = 0; i < chart.KeySoundChangeCount; ++i)
    got.emplace_back(chart.KeySoundChanges[i].Channel, chart.KeySoundChanges[i].Position, chart.KeySoundChanges[i].Value);
  EXPECT_EQ(got, want);
}

TEST_F(BmsTest, KeySoundTableKeepsTheFirstEntries) {
  std::string text;
  for (int m = 0; m < 400; ++m) {
    char line[64];
    std::snprintf(line, sizeof line, "#%03d11:", m);
    text += line;
    for (int k = 0; k < 16; ++k) text += (k % 2) ? "01" : "02";
    text += "\r\n";
  }
  Load(text);
  EXPECT_EQ(chart.KeySoundChangeCount, MAX_KEYSOUND_CHANGES);
  EXPECT_EQ(chart.KeySoundChanges[MAX_KEYSOUND_CHANGES - 1].Value, 2);  // note 5000: slot 8
  EXPECT_EQ(chart.TotalNotes[0], 6400);
}

TEST_F(BmsTest, PreviewMakesNoKeySoundChangesAndKeepsCaches) {
  // Sounds are not loaded while reading: with the real loader a #WAV line
  // would itself put its path into the slot, and this is about the
  // preparation's release.
  settings.WAVLoadmode = 1;
  options.PreviewLoad = true;
  chartsounds.WavLoadedPath[3] = "/old/a.wav";
  bgpictures.BmpLoadedPath[4] = "/old/b.bmp";
  Load("#00111:0102\r\n#00111:01\r\n");
  EXPECT_EQ(chart.KeySoundChangeCount, 0);
  EXPECT_EQ(chart.TotalNotes[0], 2);
  EXPECT_EQ(chartsounds.WavLoadedPath[3], "/old/a.wav");
  EXPECT_EQ(bgpictures.BmpLoadedPath[4], "/old/b.bmp");
  options.PreviewLoad = false;
  Load("#WAV03 a.wav\r\n");
  EXPECT_EQ(chartsounds.WavLoadedPath[3], "");
  EXPECT_EQ(bgpictures.BmpLoadedPath[4], "");
  chartsounds.WavLoadedPath[3] = dir_ + "/a.wav";
  Load("#WAV03 a.wav\r\n");
  EXPECT_EQ(chartsounds.WavLoadedPath[3], dir_ + "/a.wav");
}

// ---- derived values -------------------------------------------------------

TEST_F(BmsTest, LengthFollowsTempoChanges) {
  struct {
    const char* text;
    int32_t ms;
  } cases[] = {
      {"#00111:01\r\n", 4000},                      // two measures at 120
      {"#BPM 240\r\n#00111:01\r\n", 2000},
      {"#00103:F0\r\n#00111:01\r\n", 3000},          // 2000 ms at 120, 1000 at 240
      {"#00108:01\r\n#BPM01 240\r\n#00111:01\r\n", 4000},  // table changes are not counted
      {"#00103:3C78\r\n#00111:01\r\n", 5000},        // 2000 at 120, 2000 at 60, 1000 at 120
  };
  for (const auto& c : cases) {
    Load(c.text);
    EXPECT_EQ(chart.PlayLengthMs, c.ms) << c.text;
    EXPECT_EQ(chart.ChartHeader.Length, c.ms) << c.text;
    EXPECT_EQ(GetBMSLength(), c.ms) << c.text;
    EXPECT_FLOAT_EQ(chart.GaugeColumnMs, c.ms / 300.0f) << c.text;
  }
}

TEST_F(BmsTest, UnusableLengthKeepsThePreviousOne) {
  Load("#00111:01\r\n");
  ASSERT_EQ(chart.PlayLengthMs, 4000);
  // A tempo so slow the length passes 32 bits.
  Load("#BPM 0.0001\r\n#99911:01\r\n");
  EXPECT_EQ(chart.PlayLengthMs, 4000);
  EXPECT_EQ(chart.ChartHeader.Length, 4000);
}

TEST_F(BmsTest, ChartIdUnitsAndTotal) {
  std::string text = "#PLAYLEVEL 5\r\n#RANK 1\r\n#BPM 150\r\n";
  for (int m = 0; m < 50; ++m) {
    char line[32];
    std::snprintf(line, sizeof line, "#%03d11:01010101010101010101\r\n", m);
    text += line;
  }
  Load(text);
  EXPECT_EQ(chart.TotalNotes[0], 500);
  EXPECT_EQ(chart.ChartHeader.Total, 600);
  EXPECT_FLOAT_EQ(chart.GaugeUnit[0], 1.2f);
  EXPECT_EQ(chart.GaugeUnit[1], 0.0f);  // no notes: no step
  EXPECT_EQ(chart.ScoreUnit[0], 200.0);
  EXPECT_EQ(chart.ScoreUnit[1], 0.0);
  // To the last bar line, 50 measures at 150: 50 x 1600 ms.
  EXPECT_EQ(chart.PlayLengthMs, 80000);
  EXPECT_EQ(chart.ChartID, 500 * 6 + 2 * 150 + 80000);

  options.HardGauge = true;
  options.CourseMode = true;
  options.PreviewLoad = true;
  Load("#TOTAL 300\r\n#00111:01\r\n");
  EXPECT_EQ(chart.ChartHeader.Total, 300);
  EXPECT_EQ(chart.GaugeUnit[0], 0.05f);
  EXPECT_EQ(chart.GaugeUnit[1], 0.05f);
  EXPECT_EQ(chart.ScoreUnit[0], 1.0);
  EXPECT_EQ(chart.ScoreUnit[1], 1.0);
}

TEST_F(BmsTest, JudgeWindowsByRank) {
  InitJudgeWindowTable();
  struct {
    const char* rank;
    std::array<int32_t, 4> windows;
  } cases[] = {{"#RANK 0", {1, 2, 6, 8}}, {"#RANK 3", {4, 8, 24, 32}},
               {"#RANK 7", {4, 8, 24, 32}},  // out of the table: the previous ones stay
               {"", {3, 6, 18, 24}},         {"#RANK -1", {3, 6, 18, 24}}};
  for (const auto& c : cases) {
    Load(std::string(c.rank) + "\r\n");
    std::array<int32_t, 4> got{chart.JudgeWindows[0], chart.JudgeWindows[1], chart.JudgeWindows[2], chart.JudgeWindows[3]};
    EXPECT_EQ(got, c.windows) << c.rank;
  }
}

TEST_F(BmsTest, FreshEngineHasDefaultRankWindows) {
  Load("#RANK 9\r\n");
  EXPECT_EQ(chart.JudgeWindows[0], 3);
  EXPECT_EQ(chart.JudgeWindows[3], 24);
}

TEST_F(BmsTest, PlayFieldsScrollAndTitleText) {
  settings.RealHiSpeed = 2.0f;
  skin.TitleScrollChars = 3;
  Load("#TITLE Song\r\n#ARTIST Me\r\n#BPM 150\r\n#PLAYER 3\r\n");
  EXPECT_EQ(chart.PlayFields, 2);
  EXPECT_EQ(play.ScrollBPM, 300.0f);
  EXPECT_EQ(play.CurrentBPM, 150.0f);
  EXPECT_DOUBLE_EQ(play.PositionPerMs, 0.24);
  EXPECT_EQ(chart.TitleScrollText, "Song / Me   ");
  Load("#PLAYER 1\r\n");
  EXPECT_EQ(chart.PlayFields, 1);
  Load("#PLAYER 9\r\n");
  EXPECT_EQ(chart.PlayFields, 1);  // unknown: unchanged
  options.CourseMode = true;
  Load("#TITLE Song\r\n");
  EXPECT_EQ(chart.TitleScrollText, "COURSE MODE!   ");
}

TEST_F(BmsTest, PreparationLogsItsPhases) {
  Load("#00111:0001\r\n");
  auto lines = LogLines();
  auto at = std::find(lines.begin(), lines.end(), "[BMSPrepare] minimum: False");
  ASSERT_NE(at, lines.end());
  std::vector<std::string> got(at, lines.end());
  std::vector<std::string> want = {
      "[BMSPrepare] minimum: False",
      "    adding separator... (1)",
      "    sorting objects...",
      "    recaliculating objects position...",
      "    [GetBMSLength] BPM:120",
      "    LastOBJPos=384",
      "    BMSInfo --------",
      "        * BMS-ID: " + std::to_string(1 * 4 + 3 * 120 + 4000),
      "        * 4objects, 1measures",
      "        * TotalNotes 1:1 2:0",
      "        * length 4000ms, 384pixels",
      "    complete.",
  };
  EXPECT_EQ(got, want);
  Load("#BPM 133.3\r\n#00103:B4\r\n#00203:5A\r\n");
  lines = LogLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "    [GetBMSLength] BPM:133.3"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "    (192) BPM -> 133.3"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "    (384) BPM -> 180"), lines.end());
}

}  // namespace
}  // namespace kvt::test
