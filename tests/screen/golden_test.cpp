// Golden frames: the demo charts auto-played with the default skins under a
// fake clock, frames taken at fixed play times and compared with the
// reference pictures in tests/screen/golden (a small tolerance allows for
// rounding). KVT_UPDATE_GOLDEN=1 writes the references anew; a frame that
// differs is written to golden_failed/ beside the test program for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/settings.h"
#include "engine/common/app_path.h"
#include "engine/chart.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/load.h"
#include "engine/play_loop.h"
#include "engine/play_state.h"
#include "engine/common/screen_state.h"
#include "media/display.h"
#include "media/present.h"
#include "platform/clock.h"
#include "screen/bga.h"
#include "screen/hud.h"
#include "screen/play_screen.h"
#include "screen/sprites.h"
#include "engine/play_effects.h"
#include "screen/skin.h"
#include "tests/screen/png_file.h"
#include "tests/screen/screen_fixture.h"
#include "tests/support/fixtures.h"

using namespace kvt;
using namespace kvt::test;

namespace {

// Shows nothing; hands over a copy of the frame it was asked to show when
// one is wanted.
class CapturingDisplay : public Display {
 public:
  bool want = false;
  Frame frame;
  int32_t TestCooperativeLevel() override { return 0; }
  int32_t BitsPerPixel() const override { return 32; }
  bool Windowed() const override { return true; }
  Rect DrawingArea() const override { return Rect{0, 0, 640, 480}; }
  void SetCaption(const std::string&) override {}
  int32_t Present(const Surface& f, const Rect&, const Rect&, bool) override {
    if (!want) return 0;
    want = false;
    frame.width = f.Width();
    frame.height = f.Height();
    frame.xrgb.resize(static_cast<size_t>(f.Width()) * f.Height());
    for (int32_t y = 0; y < f.Height(); ++y)
      for (int32_t x = 0; x < f.Width(); ++x) frame.xrgb[static_cast<size_t>(y) * f.Width() + x] = f.GetPixelRGB(x, y);
    return 0;
  }
};

struct Shot {
  const char* name;
  int32_t playMs;  // chart time of the frame; negative: that long into the ready phase
};

struct PlayRun {
  const char* chart;  // under the build's songs folder
  float hiSpeed;
  bool sudden, hidden;
  std::vector<Shot> shots;
};

std::string SourceGolden(const std::string& name) { return std::string(KVT_SOURCE_DIR) + "/tests/screen/golden/" + name + ".png"; }

// Channels within tolerance; few pixels may differ more (anti-aliased
// edges of moving sprites land a pixel apart after a rounding change).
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

class Golden : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skins name their pictures from the data folder beside the program.
    savedAppPath_ = AppPath;
    AppPath = KVT_BINARY_DIR;
    songs_ = AppPath + "/songs";
    skins_ = AppPath + "/_kvtfiles";
    if (!FileExists(skins_ + "/default.brd") || !FileExists(songs_ + "/demo_7key/demo_7key.bms"))
      GTEST_SKIP() << "no default skins or demo songs beside the test program";
    auto device = std::make_unique<CapturingDisplay>();
    capture_ = device.get();
    auto holder = std::make_shared<std::unique_ptr<CapturingDisplay>>(std::move(device));
    SetDisplayFactory([holder](const DisplayConfig&, int32_t* err) -> std::unique_ptr<Display> {
      if (err) *err = 0;
      return std::move(*holder);
    });
    // Every frame depends on nothing but the run: whatever an earlier test
    // left (blink phase, timing offsets, eased lights) starts afresh.
    settings = Settings{};
    options = ReadOptions{};
    play = PlayState{};
    playscreen = PlayScreenState{};
    present = PresentState{};
    logstate = LogState{};
    sprites = SpriteState{};
    hud = HudState{};
    effects = PlayEffects{};
    bga = BgaState{};
    LoadSettings();  // no settings file beside the tests: the fixed defaults
    settings.Windowed = true;
    settings.ScreenColors = 3;
    InitDD();
    SetDisplayFactory(nullptr);
    SetScreenMetrics();
    CreateSurfaces();
    ASSERT_TRUE(display.BackBuffer);
    ClockSetManual(true);
    ClockSet(10000);
    Randomize(7);
    settings.DEMOMode = true;
    settings.UserPlay = false;
    settings.PlaySound = settings.PlayKeySound = false;
    settings.SleepTime = 0;
    settings.ScratchSide[0] = settings.ScratchSide[1] = false;
    for (int s = 0; s < 3; ++s) settings.SkinMapFile[s] = skins_ + (s == 2 ? "/default_dp.brd" : "/default.brd");
  }
  void TearDown() override {
    AppPath = savedAppPath_;
    SetPlayLoopPassHook(nullptr);
    ClockSetManual(false);
    // The other screen tests draw on a display of their own.
    display.BackBuffer.reset();
    display.DDObject.reset();
    skin = SkinTables{};
    screenstate = ScreenState{};
    ReleaseStagePicture();
  }

  void Play(const PlayRun& run) {
    settings.HiSpeed = run.hiSpeed;
    settings.RealHiSpeed = 1.0f;
    settings.Sudden = run.sudden;
    settings.Hidden = run.hidden;
    // As a play starts: the skin is in place before the chart is read (the
    // scrolling title is padded to its title area), on the play screen.
    loadSkin(settings.SkinMapFile[0]);
    screenstate.ScreenMode = ModePlay;
    const std::string path = songs_ + "/" + run.chart;
    ASSERT_EQ(BMSLoad(path), 1);
    // The song road puts up the chart's stage picture before the play
    ReleaseStagePicture();
    // (#STAGEFILE comes from the song list; both demo charts name stage.bmp.)
    ASSERT_TRUE(LoadStageImage(GetParentPath(path) + "stage.bmp"));
    ResetPlayState();
    SeekPlayPosition(0, true);
    present.FrameRate = 0;
    present.FrameRateTime = static_cast<int32_t>(timeGetTime());
    size_t next = 0;
    bool playing = false;
    int32_t ready = 0;
    std::vector<Frame> frames;
    SetPlayLoopPassHook([&] {
      if (capture_->frame.width != 0) {
        frames.push_back(std::move(capture_->frame));
        capture_->frame = Frame{};
        next++;
      }
      if (next >= run.shots.size()) {
        play.QuitPlay = true;
        return;
      }
      // 60 frames a second; the frame of the next pass is taken once the
      // play time reaches the shot's.
      ClockAdvance(16);
      if (screenstate_playing()) playing = true;
      ready += playing ? 0 : 16;
      const int32_t t = static_cast<int32_t>(timeGetTime()) - play.PlayStartTime;
      const int32_t at = run.shots[next].playMs;
      if (at < 0 ? !playing && ready >= -at : playing && t >= at) capture_->want = true;
    });
    PlayLoop();
    SetPlayLoopPassHook(nullptr);
    ASSERT_EQ(frames.size(), run.shots.size());

    const bool update = std::getenv("KVT_UPDATE_GOLDEN") && std::string(std::getenv("KVT_UPDATE_GOLDEN")) == "1";
    // Beside the test program, so that a differing frame outlives the run.
    const std::string out = std::string(KVT_BINARY_DIR) + "/golden_failed";
    std::filesystem::create_directories(out);
    for (size_t i = 0; i < frames.size(); ++i) {
      const std::string name = run.shots[i].name;
      if (update) {
        std::filesystem::create_directories(std::string(KVT_SOURCE_DIR) + "/tests/screen/golden");
        ASSERT_TRUE(SavePng(SourceGolden(name), frames[i])) << name;
        continue;
      }
      Frame want;
      ASSERT_TRUE(LoadPng(SourceGolden(name), want)) << "no reference " << SourceGolden(name);
      auto same = SameFrame(want, frames[i]);
      if (!same) SavePng(out + "/" + name + ".png", frames[i]);
      EXPECT_TRUE(same) << name << " (frame written to " << out << ")";
    }
  }
  // The ready phase is over once the play loop has sought to the start.
  static bool screenstate_playing() { return play.PositionPerMs > 0 && play.PlayTimeMs > 0; }

  CapturingDisplay* capture_ = nullptr;
  std::string songs_, skins_, savedAppPath_;
};

TEST_F(Golden, SinglePlayDemoChart) {
  Play({"demo_7key/demo_7key.bms", 1.0f, false, false,
        {{"7key_ready", -400}, {"7key_intro", 6000}, {"7key_run", 31000}, {"7key_tempo", 62000}, {"7key_late", 95000}}});
}

TEST_F(Golden, SinglePlayWithSuddenAndHiSpeed) {
  Play({"demo_7key/demo_7key.bms", 2.0f, true, false, {{"7key_sudden_hs2", 40000}}});
}

TEST_F(Golden, DoublePlayDemoChart) {
  Play({"demo_double/demo_double.bms", 1.5f, false, false, {{"double_run", 30000}}});
}

}  // namespace
