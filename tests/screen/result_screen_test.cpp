// The result screen: which sound it opens with, its timing curves, the
// course's stage scores, what ends it, and golden frames of its opening,
// its count-up and its final state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/app_path.h"
#include "engine/common/helpers.h"
#include "engine/common/screen_state.h"
#include "engine/course.h"
#include "media/pictures.h"
#include "media/present.h"
#include "platform/pump.h"
#include "screen/result_screen.h"
#include "screen/transitions.h"
#include "tests/screen/png_file.h"
#include "tests/screen/screen_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {

TEST(ResultSound, ClearedByTheGaugeOfThePlaysMode) {
  struct Case {
    bool hard;
    float g1, g2;
    bool failed;
    int32_t sound;
  };
  const std::vector<Case> cases = {
      {false, 85, 22, false, SOUND_RESULT_CLEAR},
      {false, 80, 22, false, SOUND_RESULT_CLEAR},
      {false, 79.9f, 22, false, SOUND_RESULT_FAIL},
      {false, 40, 22, false, SOUND_RESULT_FAIL},
      {false, 40, 90, false, SOUND_RESULT_CLEAR},  // player 2 cleared a battle
      // The hard gauge: player 2's gauge stays full in a single play and
      // must not clear a failed one.
      {true, 0, 100, true, SOUND_RESULT_FAIL},
      {true, 35, 100, true, SOUND_RESULT_FAIL},  // failed through a sudden-death miss
      {true, 0, 100, false, SOUND_RESULT_FAIL},
      {true, 12, 100, false, SOUND_RESULT_CLEAR},
      {true, 100, 100, false, SOUND_RESULT_CLEAR},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResultSound(c.hard, c.g1, c.g2, c.failed), c.sound)
        << "hard " << c.hard << " gauges " << c.g1 << "/" << c.g2 << " failed " << c.failed;
}

TEST(ResultTiming, BandSlideAndGraphOverTime) {
  struct Case {
    int32_t t;
    Rect band;
    int32_t slide, graph;
  };
  const std::vector<Case> cases = {
      {0, {0, 240, 640, 240}, 4000, 0},        {10, {0, 228, 640, 252}, 3960, 0},
      {100, {0, 120, 640, 360}, 3610, 3},      {200, {0, 0, 640, 480}, 3240, 12},
      {500, {0, 0, 640, 480}, 2250, 75},       {999, {0, 0, 640, 480}, 1002, 299},
      {1000, {0, 0, 640, 480}, 1000, 300},     {1999, {0, 0, 640, 480}, 0, 300},
      {2000, {0, 0, 640, 480}, 0, 300},        {5000, {0, 0, 640, 480}, 0, 300},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResultBand(c.t), c.band) << c.t;
    EXPECT_EQ(ResultSlide(c.t), c.slide) << c.t;
    EXPECT_EQ(ResultGraphWidth(c.t), c.graph) << c.t;
  }
}

// Runs the screen on the headless display: the clock moves 16 ms in each
// pass of the pump and `at` sees the time since the screen was entered.
class ResultRun : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    play.QuitPlay = true;
    AddPumpSource([this] {
      const int32_t e = static_cast<int32_t>(timeGetTime() - entered_);
      if (at) at(e);
      // However a test goes wrong, the screen is left in the end.
      if (e > 60000) play.LaneHeld[0] = true;
      ClockAdvance(16);
    });
  }
  void Run() {
    entered_ = timeGetTime();
    ShowResult();
    left_ = static_cast<int32_t>(timeGetTime() - entered_);
  }
  std::function<void(int32_t)> at;
  uint32_t entered_ = 0;
  int32_t left_ = 0;
};

TEST_F(ResultRun, ACourseListsEachStagesOwnExScore) {
  options.CourseMode = true;
  course.CourseInfo.NumSongs = 3;
  chart.CourseStage = 2;
  play.CourseStageExScore[0] = 300;
  play.CourseStageExScore[1] = 700;
  play.JudgeCounts[0][0] = 500;  // PERFECT
  play.JudgeCounts[0][1] = 200;  // GREAT: EX 1200 in all
  at = [](int32_t e) {
    if (e > 400) play.LaneHeld[0] = true;
  };
  Run();
  EXPECT_EQ(play.CourseStageExScore[0], 300);
  EXPECT_EQ(play.CourseStageExScore[1], 400);
  EXPECT_EQ(play.CourseStageExScore[2], 500);
}

TEST_F(ResultRun, OnlyALaneKeyEndsTheScreenAndTheClipIsTheScreensAgain) {
  // Held when the screen opens: cleared, so it does not end the screen.
  play.LaneHeld[1] = true;
  play.ChartPlaying = true;
  std::vector<int32_t> modes;
  at = [&](int32_t e) {
    modes.push_back(screenstate.ScreenMode);
    if (e > 1000 && e < 3000) {
      // Both scratch directions of both players and channel 20.
      for (int ch : {16, 17, 20, 26, 27}) play.LaneHeld[static_cast<size_t>(ch - 11)] = true;
    }
    if (e >= 3000) play.LaneHeld[22 - 11] = true;  // player 2's second key
  };
  Run();
  EXPECT_GE(left_, 3000);
  EXPECT_LT(left_, 3500);
  EXPECT_FALSE(play.ChartPlaying);
  EXPECT_EQ(present.ClipRect, (Rect{0, 0, 640, 480}));
  ASSERT_FALSE(modes.empty());
  for (int32_t m : modes) EXPECT_EQ(m, ModeResult);
}

TEST_F(ResultRun, ANetworkBattleStillRunningKeepsTheScreenUp) {
  static bool active;
  active = true;
  resulthooks.NetGameActive = [] { return active; };
  at = [](int32_t e) {
    play.LaneHeld[0] = true;
    if (e > 2000) active = false;
  };
  Run();
  EXPECT_GT(left_, 2000);
}

// Golden frames of the result screen with the default data: a fixed result
// under the fake clock, frames taken at fixed times since the screen was
// entered. KVT_UPDATE_GOLDEN=1 writes the references anew.
class CapturingDisplay : public Display {
 public:
  bool want = false;
  std::vector<Frame> frames;
  int32_t TestCooperativeLevel() override { return 0; }
  int32_t BitsPerPixel() const override { return 32; }
  bool Windowed() const override { return true; }
  Rect DrawingArea() const override { return Rect{0, 0, 640, 480}; }
  void SetCaption(const std::string&) override {}
  int32_t Present(const Surface& f, const Rect&, const Rect&, bool) override {
    if (!want) return 0;
    want = false;
    Frame fr;
    fr.width = f.Width();
    fr.height = f.Height();
    fr.xrgb.resize(static_cast<size_t>(f.Width()) * f.Height());
    for (int32_t y = 0; y < f.Height(); ++y)
      for (int32_t x = 0; x < f.Width(); ++x) fr.xrgb[static_cast<size_t>(y) * f.Width() + x] = f.GetPixelRGB(x, y);
    frames.push_back(std::move(fr));
    return 0;
  }
};

::testing::AssertionResult SameFrame(const Frame& want, const Frame& got) {
  if (want.width != got.width || want.height != got.height)
    return ::testing::AssertionFailure() << "size " << got.width << "x" << got.height;
  int64_t off = 0;
  for (size_t i = 0; i < want.xrgb.size(); ++i) {
    const uint32_t a = want.xrgb[i], b = got.xrgb[i];
    for (int s = 0; s <= 16; s += 8) {
      if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > 12) {
        off++;
        break;
      }
    }
  }
  if (off * 1000 > static_cast<int64_t>(want.xrgb.size()))
    return ::testing::AssertionFailure() << off << " pixels differ";
  return ::testing::AssertionSuccess();
}

TEST(ResultGolden, OpeningCountUpAndFinalFrames) {
  const std::string savedAppPath = AppPath;
  AppPath = KVT_BINARY_DIR;
  const std::string data = AppPath + "/_kvtfiles";
  if (!FileExists(data + "/default.brd") || !FileExists(data + "/resobj.bmp")) {
    AppPath = savedAppPath;
    GTEST_SKIP() << "no default data beside the test program";
  }
  auto device = std::make_unique<CapturingDisplay>();
  CapturingDisplay* capture = device.get();
  auto holder = std::make_shared<std::unique_ptr<CapturingDisplay>>(std::move(device));
  SetDisplayFactory([holder](const DisplayConfig&, int32_t* err) -> std::unique_ptr<Display> {
    if (err) *err = 0;
    return std::move(*holder);
  });
  LoadSettings();
  settings.Windowed = true;
  settings.ScreenColors = 3;
  InitDD();
  SetDisplayFactory(nullptr);
  SetScreenMetrics();
  CreateSurfaces();
  ASSERT_TRUE(display.BackBuffer);
  loadSkin(data + "/default.brd");
  LoadSS();
  ClockSetManual(true);
  ClockSet(50000);

  // A play of 1,082 notes that cleared with a final combo of 120.
  chart.TotalNotes[0] = 1082;
  play.Score[0] = 153234;
  play.JPts[0] = 17211.5f;
  play.JPtsMax[0] = 18 * 1082;
  play.MaxCombo[0] = 402;
  play.Combo[0] = 120;
  const int32_t counts[5] = {812, 203, 41, 9, 17};
  for (int g = 0; g < 5; ++g) play.JudgeCounts[0][g] = counts[g];
  play.Gauge[0] = 86;
  play.Gauge[1] = 22;
  play.QuitPlay = true;
  // A gauge line on the graph, so that its reveal shows.
  Surface& g = *display.GraphSurface;
  for (int32_t x = 0; x < 300; ++x) {
    const Rect col{x, 200 - x * 2 / 3, x + 1, 203};
    g.BltColorFill(&col, g.MapRGB(x < 150 ? 0x2060E0 : 0xE04040));
  }

  struct Shot {
    const char* name;
    int32_t at;  // ms since the screen was entered (its opening wipe takes the first 224)
  };
  const std::vector<Shot> shots = {{"result_opening", 320}, {"result_countup", 1224}, {"result_final", 2800}};
  const uint32_t entered = timeGetTime();
  size_t next = 0;
  AddPumpSource([&] {
    const int32_t e = static_cast<int32_t>(timeGetTime() - entered);
    if (next < shots.size() && e >= shots[next].at) {
      capture->want = true;
      next++;
    }
    if (e > 3000 || e > 60000) play.LaneHeld[0] = true;
    ClockAdvance(16);
  });
  // Frames presented before the shots (the wipe) are not wanted.
  ShowResult();
  ASSERT_EQ(capture->frames.size(), shots.size());

  const bool update = std::getenv("KVT_UPDATE_GOLDEN") && std::string(std::getenv("KVT_UPDATE_GOLDEN")) == "1";
  const std::string out = std::string(KVT_BINARY_DIR) + "/golden_failed";
  std::filesystem::create_directories(out);
  for (size_t i = 0; i < shots.size(); ++i) {
    const std::string ref = std::string(KVT_SOURCE_DIR) + "/tests/screen/golden/" + shots[i].name + ".png";
    if (update) {
      ASSERT_TRUE(SavePng(ref, capture->frames[i])) << ref;
      continue;
    }
    Frame want;
    ASSERT_TRUE(LoadPng(ref, want)) << "no reference " << ref;
    auto same = SameFrame(want, capture->frames[i]);
    if (!same) SavePng(out + "/" + shots[i].name + ".png", capture->frames[i]);
    EXPECT_TRUE(same) << shots[i].name << " (frame written to " << out << ")";
  }
  AppPath = savedAppPath;
}

}  // namespace
