// Every real-world chart of the shared test data auto-plays to its end fade.
#include <filesystem>

#include "tests/engine/play_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {
class RealCharts : public PlayFixture {};
}  // namespace

TEST_F(RealCharts, EveryChartAutoPlaysToItsEnd) {
  const std::string dir = SharedChartsDir();
  if (dir.empty()) GTEST_SKIP() << "../shared/testdata/charts is not there";
  namespace fs = std::filesystem;
  std::vector<std::string> paths;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (e.is_regular_file() && (ext == ".bms" || ext == ".bme" || ext == ".bml")) paths.push_back(e.path().string());
  }
  std::sort(paths.begin(), paths.end());
  ASSERT_FALSE(paths.empty());
  for (const std::string& p : paths) {
    SCOPED_TRACE(p);
    SetUp();
    settings.DEMOMode = true;
    settings.WAVLoadmode = 1;
    settings.BMPLoadmode = 1;
    ASSERT_EQ(BMSLoad(p), 1);
    ResetPlayState();
    // 1 ms passes; a chart of absurd length (measure lengths of thousands,
    // tempos of 0.1) runs with passes long enough to finish in about 300,000
    // of them. Auto-play grades by lateness, so nothing is said of grades.
    double endMs = 0, bpm = chart.ChartHeader.BPM, last = 0;
    for (int32_t i = 0; i < chart.ObjCount; i++) {
      const ObjRec& o = chart.ObjList[static_cast<size_t>(i)];
      endMs += (o.Position - last) * 1250.0 / bpm;
      last = o.Position;
      if ((o.Channel == 3 || o.Channel == 8) && TempoOfObject(o) > 0) bpm = TempoOfObject(o);
    }
    const uint32_t step = static_cast<uint32_t>(std::clamp(endMs / 300000, 1.0, 1e9));
    RunPlayLoop(step, {}, 400000);
    EXPECT_TRUE(play.ReachedEnd);
    int32_t judged = 0;
    for (int g = 0; g < 5; g++) judged += play.JudgeCounts[0][g] + play.JudgeCounts[1][g];
    EXPECT_EQ(judged, chart.TotalNotes[0] + (chart.SidePlayer[1] == 1 ? chart.TotalNotes[1] : 0));
  }
}
