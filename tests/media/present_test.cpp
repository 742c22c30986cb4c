/*
 * Drives PresentFrame, ShowMessage and RestoreSurfaces against a fake display that records the
 * frames it is shown and can be told that it is lost. Time comes from a clock set by hand, so the
 * frame rate and the message's run-out can be checked to the millisecond. SetUp resets the shared
 * state without opening a display; the tests call open once their settings are in place, then read
 * the results from the fake's record, the shared state and the debug log.
 */
#include <gtest/gtest.h>

#include "engine/common/settings.h"
#include "engine/common/app_path.h"
#include "engine/common/log.h"
#include "engine/play_state.h"
#include "engine/common/screen_state.h"
#include "media/display.h"
#include "media/pictures.h"
#include "media/present.h"
#include "platform/clock.h"
#include "screen/skin.h"
#include "tests/media/fake_display.h"
#include "tests/support/fixtures.h"

using namespace kvt;

namespace {

size_t count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  // The search goes on one character after each hit, so overlapping matches would count as well.
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) n++;
  return n;
}

class PresentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = Settings{};
    skin = SkinTables{};
    present = PresentState{};
    screenstate = ScreenState{};
    logstate = LogState{};
    dir = test::MakeTempDir("present");
    logPath = dir + "/debug.txt";
    SetDebugLogPath(logPath);
    ClockSetManual(true);
    ClockSet(0);
  }
  void TearDown() override {
    ClockSetManual(false);
    TermDD();
    display = DisplayState{};
    pictures = PictureState{};
    SetDisplayFactory(nullptr);
  }
  // Opens the display in the order the tests rely on: settings, fake display, InitDD, metrics,
  // surfaces. Other settings a test wants, such as Halfsize, have to be written before this call.
  void open(bool windowed, bool directBlt) {
    settings.Windowed = windowed;
    settings.DirectBlt = directBlt;
    // Each call starts a new record, so dev->shown counts from nothing; the first test needs this,
    // as it opens the display once per case and expects exactly one frame.
    dev = test::UseFakeDisplay(32);
    InitDD();
    SetScreenMetrics();
    CreateSurfaces();
  }
  std::shared_ptr<test::FakeDisplayLog> dev;
  std::string dir, logPath;
};

}  // namespace

TEST_F(PresentTest, ShowsTheFrameThenClearsItForTheNext) {
  struct Case {
    const char* name;
    // noVSync is passed to PresentFrame and settingNoVSync goes into the settings; either one
    // alone turns vsync off.
    bool windowed, directBlt, halfSize, noVSync, settingNoVSync;
    Rect dst;
    bool vsync;
  };
  const Case cases[] = {
      {"window blit", true, true, false, false, false, {0, 0, 640, 480}, true},
      {"half-size window blit", true, true, true, false, false, {0, 0, 320, 240}, true},
      {"window without the blit flag still shows", true, false, false, false, false, {0, 0, 640, 480}, true},
      {"full-screen flip", false, false, false, false, false, {0, 0, 640, 480}, true},
      {"full-screen blit, no vsync by argument", false, true, false, true, false, {0, 0, 640, 480}, false},
      {"flip without vsync by setting", false, false, false, false, true, {0, 0, 640, 480}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.Halfsize = c.halfSize;
    settings.NOVSync = c.settingNoVSync;
    open(c.windowed, c.directBlt);
    // Green stands for a drawn frame: the record must hold this colour, while the back buffer must
    // be black again after the call.
    display.BackBuffer->BltColorFill(nullptr, display.BackBuffer->MapRGB(0x00FF00));
    PresentFrame(c.noVSync, false);
    ASSERT_EQ(dev->shown.size(), 1u);
    const auto& s = dev->shown[0];
    EXPECT_EQ(s.firstPixel, 0x00FF00u);
    // The source stays the whole 640 x 480 frame; half size shrinks the destination alone.
    EXPECT_EQ(s.src.right, 640);
    EXPECT_EQ(s.src.bottom, 480);
    EXPECT_EQ(s.dst.right, c.dst.right);
    EXPECT_EQ(s.dst.bottom, c.dst.bottom);
    EXPECT_EQ(s.vsync, c.vsync);
    // Between frames the clip rectangle is the screen again, and the back
    // buffer starts black.
    EXPECT_EQ(present.ClipRect.right, skin.ScreenRect.right);
    EXPECT_EQ(present.ClipRect.bottom, skin.ScreenRect.bottom);
    EXPECT_EQ(display.BackBuffer->GetPixelRGB(320, 240), 0u);
    // Closes this case's display before the next one opens. After the last case TearDown calls
    // TermDD again, so it has to bear a second call in a row.
    TermDD();
  }
}

TEST_F(PresentTest, FrameRateEveryTwoHundredMilliseconds) {
  open(true, true);
  for (int i = 0; i < 9; i++) {
    ClockAdvance(20);
    PresentFrame(false, false);
  }
  EXPECT_EQ(present.FrameRate, 0.0);  // 180 ms: not yet
  ClockAdvance(20);
  PresentFrame(false, false);  // the 10th frame at 200 ms
  // 10 frames in 200 ms make 10 * 1000 / 200 = 50 a second. The frame counter then goes back to 0
  // and the next interval starts at 200.
  EXPECT_DOUBLE_EQ(present.FrameRate, 50.0);
  EXPECT_EQ(present.PresentedFrames, 0);
  EXPECT_EQ(present.FrameRateTime, 200);
  for (int i = 0; i < 4; i++) {
    ClockAdvance(50);
    PresentFrame(false, false);
  }
  // Four frames 50 ms apart reach 400, again 200 ms after the interval began, so the rate is 4 *
  // 1000 / 200 = 20.
  EXPECT_DOUBLE_EQ(present.FrameRate, 20.0);
}

TEST_F(PresentTest, TheMessageRunsOutFasterAndFaster) {
  open(true, true);
  ClockSet(10000);
  ShowMessage("ABCDEFGHIJ");
  struct Step {
    uint32_t at;
    const char* left;
    bool visible;
  };
  // Whole until 1200 ms (n is 0 or 1), then each frame keeps the tail from
  // the n-th character on.
  const Step steps[] = {{11000, "ABCDEFGHIJ", true}, {11199, "ABCDEFGHIJ", true}, {11200, "BCDEFGHIJ", true},
                        {11250, "CDEFGHIJ", true},   {11300, "EFGHIJ", true},     {11300, "GHIJ", true},
                        {11400, "J", true},          {11500, "", false}};
  // Each frame cuts what the frame before left over, which is why the two steps at 11300 differ.
  // There n is 3 and two characters go each time, CDEFGHIJ to EFGHIJ to GHIJ; at 11400 n is 4 and
  // three go, leaving J.
  for (const Step& s : steps) {
    ClockSet(s.at);
    PresentFrame(false, false);
    EXPECT_EQ(logstate.MessageText, s.left) << s.at;
    EXPECT_EQ(logstate.MessageVisible, s.visible) << s.at;
  }
  // The start-up screens pass noOverlay: the message then stands still.
  ShowMessage("XYZ");
  // Far longer than the whole run-out above, so any cutting at all would show in the text.
  ClockAdvance(5000);
  PresentFrame(false, true);
  EXPECT_EQ(logstate.MessageText, "XYZ");
  // Characters are cut, not bytes.
  ClockSet(100000);
  // Each of these characters takes three bytes in UTF-8. At 1200 ms one character is cut, so
  // cutting a byte instead would leave broken text.
  ShowMessage("あいう");
  ClockAdvance(1200);
  PresentFrame(false, false);
  EXPECT_EQ(logstate.MessageText, "いう");
}

TEST_F(PresentTest, ALostDisplayStopsDrawingUntilItComesBack) {
  std::string saved = AppPath;
  // The temporary folder holds no pictures, so a reload is recognised below by LoadSS's log line
  // and not by its surfaces.
  AppPath = dir;
  open(false, false);
  SurfacePtr before = display.BackBuffer;
  EXPECT_TRUE(RestoreSurfaces());
  dev->lost = true;
  for (int i = 0; i < 3; i++) EXPECT_FALSE(RestoreSurfaces());
  EXPECT_TRUE(present.DisplayLost);
  PresentFrame(false, false);  // shows nothing, fails quietly
  EXPECT_TRUE(dev->shown.empty());
  dev->lost = false;
  std::remove(logPath.c_str());
  screenstate.ScreenMode = 0;  // the select screen reloads its pictures
  EXPECT_TRUE(RestoreSurfaces());
  EXPECT_FALSE(present.DisplayLost);
  EXPECT_NE(display.BackBuffer, before);
  std::string log = test::ReadFile(logPath);
  EXPECT_EQ(count(log, "[CreateSurfaces]"), 1u);
  EXPECT_EQ(count(log, "[LoadSS] SongSelect Surface created."), 1u);
  // Back for good: nothing more is rebuilt.
  EXPECT_TRUE(RestoreSurfaces());
  // The log was not cleared since the rebuild, so a count still at 1 means that this call added
  // nothing.
  EXPECT_EQ(count(test::ReadFile(logPath), "[CreateSurfaces]"), 1u);

  // On the play screen the pictures are not reloaded.
  dev->lost = true;
  EXPECT_FALSE(RestoreSurfaces());
  dev->lost = false;
  screenstate.ScreenMode = 3;
  std::remove(logPath.c_str());
  EXPECT_TRUE(RestoreSurfaces());
  EXPECT_EQ(count(test::ReadFile(logPath), "[LoadSS]"), 0u);
  AppPath = saved;
}

TEST_F(PresentTest, ALostDisplayPausesAPlayingChartOnceAndResumesItOnce) {
  open(false, false);
  play = PlayState{};
  play.ChartPlaying = true;
  screenstate.ScreenMode = 3;
  std::remove(logPath.c_str());
  dev->lost = true;
  // Each call stands for a frame without a display. The pause belongs to the change from present
  // to lost and not to each call; the same goes for the resume below.
  for (int i = 0; i < 5; i++) EXPECT_FALSE(RestoreSurfaces());
  EXPECT_TRUE(play.Paused);
  dev->lost = false;
  for (int i = 0; i < 5; i++) EXPECT_TRUE(RestoreSurfaces());
  EXPECT_FALSE(play.Paused);
  std::string log = test::ReadFile(logPath);
  EXPECT_EQ(count(log, "[BMSPause]"), 1u) << log;
  EXPECT_EQ(count(log, "[BMSResume]"), 1u) << log;

  // A chart the player had paused himself is not paused again, and a chart
  // that ended while the display was away is not resumed.
  play.Paused = true;
  dev->lost = true;
  EXPECT_FALSE(RestoreSurfaces());
  play.ChartPlaying = false;
  dev->lost = false;
  EXPECT_TRUE(RestoreSurfaces());
  // The log still holds the first half of the test, so counts of 1 mean that this second loss and
  // return wrote neither line.
  log = test::ReadFile(logPath);
  EXPECT_EQ(count(log, "[BMSPause]"), 1u);
  EXPECT_EQ(count(log, "[BMSResume]"), 1u);
  // SetUp does not reset this global, so the test leaves it fresh for the next one.
  play = PlayState{};
}
