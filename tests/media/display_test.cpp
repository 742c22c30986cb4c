/*
 * Checks the display layer end to end: opening a display from the settings, building the surfaces,
 * presenting frames, setting the caption and closing again. A test changes the global settings,
 * calls InitDD, SetScreenMetrics and CreateSurfaces in that order, then reads the results from the
 * global display state and the debug log. Some tests install a factory for a fake or failing
 * display; the others leave it unset and get a real SDL window. Because these globals outlive a
 * test, the fixture resets them around each one.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/common/settings.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "media/bmp_reader.h"
#include "media/display.h"
#include "media/present.h"
#include "screen/skin.h"
#include "tests/media/fake_display.h"
#include "tests/support/fixtures.h"

using namespace kvt;

namespace {
// Points the debug log at a file in a new temporary directory, so a search of the log finds only
// text written after this call.
std::string freshLog() {
  std::string p = test::MakeTempDir("displaylog") + "/debug.txt";
  SetDebugLogPath(p);
  return p;
}

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = Settings{};
    skin = SkinTables{};
    present = PresentState{};
    logPath = freshLog();
  }
  // TermDD runs first, while the display state it has to close is still filled in. Clearing the
  // factory last matters to the SDL tests, which install none and would otherwise open the fake
  // left by an earlier test.
  void TearDown() override {
    TermDD();
    display = DisplayState{};
    SetDisplayFactory(nullptr);
  }
  std::string logPath;
};
}  // namespace

// Two depths are compared for each case. The log carries the depth that was asked for, the back
// buffer the depth the display really has: colors 2 logs x24, but the fake turns 24 into 32, so
// the surface has 32 bits. In the windowed case colors 1 still logs x16 while the surface takes
// the 32 given to UseFakeDisplay.
TEST_F(DisplayTest, DepthFollowsScreenColorsInFullScreenAndTheWindowOtherwise) {
  struct Case {
    bool windowed;
    uint8_t colors;
    int32_t surfaceBits;
    const char* logDepth;
  };
  const Case cases[] = {
      {false, 0, 8, "640x480x8 : error = 0"},   {false, 1, 16, "640x480x16 : error = 0"},
      {false, 2, 32, "640x480x24 : error = 0"}, {false, 3, 32, "640x480x32 : error = 0"},
      {true, 1, 32, "640x480x16 : error = 0"},  // the window keeps its own depth
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logDepth);
    // A new log for each case, or the text of an earlier case could satisfy the search below.
    logPath = freshLog();
    test::UseFakeDisplay(32);
    settings.Windowed = c.windowed;
    settings.ScreenColors = c.colors;
    InitDD();
    SetScreenMetrics();
    CreateSurfaces();
    ASSERT_NE(display.BackBuffer, nullptr);
    EXPECT_EQ(display.BackBuffer->BitsPerPixel(), c.surfaceBits);
    EXPECT_EQ(display.BackBuffer->Width(), 640);
    EXPECT_EQ(display.BackBuffer->Height(), 480);
    std::string log = test::ReadFile(logPath);
    EXPECT_NE(log.find("Display mode changed to " + std::string(c.logDepth)), std::string::npos) << log;
    TermDD();
  }
}

// CreateSurfaces is called twice on one open display. The first call has no BGA area and must log
// that error yet still make the other surfaces and reach "Ready."; the second must fill in the
// missing surface.
TEST_F(DisplayTest, CreateSurfacesBuildsEverySurfaceAndTheBgaOnceItHasAnArea) {
  test::UseFakeDisplay(16);
  settings.Windowed = true;
  settings.FontName = "VL Gothic";
  InitDD();
  SetScreenMetrics();
  CreateSurfaces();
  // Before the skin sets the BGA area the BGA surface cannot be made.
  EXPECT_EQ(display.BgaSurface, nullptr);
  std::string log = test::ReadFile(logPath);
  EXPECT_NE(log.find("Error : can't create BGA surface : "), std::string::npos);
  EXPECT_NE(log.find("[CreateSurfaces]"), std::string::npos);
  EXPECT_NE(log.find("Ready."), std::string::npos);
  ASSERT_NE(display.GraphSurface, nullptr);
  EXPECT_EQ(display.GraphSurface->Width(), 300);
  EXPECT_EQ(display.GraphSurface->Height(), 203);
  ASSERT_NE(display.SavedScreen, nullptr);
  ASSERT_NE(display.BannerSurface, nullptr);
  EXPECT_EQ(display.BannerSurface->Width(), 192);
  EXPECT_EQ(display.BannerSurface->Height(), 144);
  EXPECT_EQ(display.FullScreenRect.right, 640);
  EXPECT_EQ(display.FullScreenRect.bottom, 480);
  // The main window's font is 8 points, not bold, in the settings' face.
  EXPECT_EQ(display.MainWindowFont.size, 8.0f);
  EXPECT_FALSE(display.MainWindowFont.bold);
  EXPECT_EQ(display.MainWindowFont.name, "VL Gothic");
  EXPECT_EQ(display.GraphSurface->GetFont().name, "VL Gothic");

  // The area lies at 192, 128 on the screen, but BgaRect.right is expected to be 256 and not 192 +
  // 256 = 448: the rectangle is measured inside the surface, not on the screen.
  skin.BgaArea = BgaAreaRec{192, 128, 256, 256};
  CreateSurfaces();
  ASSERT_NE(display.BgaSurface, nullptr);
  EXPECT_EQ(display.BgaSurface->Width(), 256);
  EXPECT_EQ(display.BgaRect.right, 256);
  EXPECT_EQ(display.BgaRect.bottom, 256);
}

TEST_F(DisplayTest, WithoutADisplayNothingIsMadeAndNothingFails) {
  // Stands for a machine where no display can be opened: an error code and a null pointer. The
  // calls after InitDD must then cope with a null display object and back buffer.
  SetDisplayFactory([](const DisplayConfig&, int32_t* err) -> std::unique_ptr<Display> {
    *err = DDERR_INVALIDOBJECT;
    return nullptr;
  });
  InitDD();
  CreateSurfaces();
  EXPECT_EQ(display.BackBuffer, nullptr);
  EXPECT_NE(test::ReadFile(logPath).find("Error: Can't create DirectDraw object. : "), std::string::npos);
  PresentFrame(false, false);
  // With no display there is nothing to restore, and that counts as success.
  EXPECT_TRUE(RestoreSurfaces());
  SetMainCaption("no window");
  TermDX();
}

// The setting is switched after InitDD without reopening, so the fake itself still reports full
// screen. The second caption arrives all the same, which shows that SetMainCaption goes by
// settings.Windowed at the time of the call.
TEST_F(DisplayTest, CaptionOnlyWhenWindowed) {
  auto log = test::UseFakeDisplay();
  settings.Windowed = false;
  InitDD();
  SetMainCaption("[G] T / A - kelvtorvix");
  EXPECT_EQ(log->caption, "");
  settings.Windowed = true;
  SetMainCaption("[G] T / A - kelvtorvix");
  EXPECT_EQ(log->caption, "[G] T / A - kelvtorvix");
}

// The real SDL window under the dummy video driver.
TEST_F(DisplayTest, SdlWindowShowsFramesWindowedHalfSizeAndFullScreen) {
  struct Case {
    bool windowed, half;
    uint8_t colors;
    int32_t bits;
  };
  for (const Case& c : {Case{true, false, 1, 0}, Case{true, true, 1, 0}, Case{false, false, 1, 16},
                        Case{false, false, 3, 32}, Case{false, false, 0, 8}}) {
    SCOPED_TRACE(std::to_string(c.windowed) + std::to_string(c.half) + std::to_string(c.colors));
    settings.Windowed = c.windowed;
    settings.Halfsize = c.half;
    settings.DirectBlt = c.windowed;
    settings.ScreenColors = c.colors;
    InitDD();
    ASSERT_NE(display.DDObject, nullptr);
    // Zero bits marks the windowed cases, whose depth comes from the desktop and is not fixed by
    // the test.
    if (c.bits) {
      EXPECT_EQ(display.DDObject->BitsPerPixel(), c.bits);
    }
    SetScreenMetrics();
    CreateSurfaces();
    ASSERT_NE(display.BackBuffer, nullptr);
    EXPECT_EQ(display.DDObject->TestCooperativeLevel(), DD_OK);
    Rect area = display.DDObject->DrawingArea();
    EXPECT_EQ(area.right, c.half ? 320 : 640);
    display.BackBuffer->BltColorFill(nullptr, display.BackBuffer->MapRGB(0xFFFFFF));
    EXPECT_EQ(display.DDObject->Present(*display.BackBuffer, skin.ScreenRect, area, false), DD_OK);
    EXPECT_EQ(display.DDObject->Present(*display.BackBuffer, skin.ScreenRect, area, true), DD_OK);
    // A source 700 wide reaches past the 640-pixel back buffer, so it must be refused with an
    // error instead of being clipped or read out of bounds.
    EXPECT_EQ(display.DDObject->Present(*display.BackBuffer, Rect{0, 0, 700, 480}, area, false), DDERR_INVALIDRECT);
    PresentFrame(false, false);
    SetMainCaption("caption");
    TermDD();
    // The object must be gone before the next round, which opens a display with other settings.
    EXPECT_EQ(display.DDObject, nullptr);
  }
}

// What the window really shows: the dummy driver writes each presented
// window surface to a bitmap, which our own reader reads back.
TEST_F(DisplayTest, TheWindowShowsTheFrameScaledAndInItsColours) {
  std::string dir = test::MakeTempDir("frames");
  // The frames are written to the current directory, so the test moves into its own and goes back
  // at the end. With a null buffer getcwd allocates the string, which is why it is freed there.
  char* oldCwd = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);
  struct Case {
    const char* name;
    bool windowed, half;
    uint8_t colors;
  };
  const Case cases[] = {{"full screen 16", false, false, 1}, {"full screen 8", false, false, 0},
                        {"full screen 32", false, false, 3}, {"window", true, false, 1},
                        {"half-size window", true, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied before each case, so that a picture found after the present comes from this case and
    // not from the one before.
    for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove(e.path());
    settings.Windowed = c.windowed;
    settings.Halfsize = c.half;
    settings.DirectBlt = c.windowed;
    settings.ScreenColors = c.colors;
    InitDD();
    SetScreenMetrics();
    CreateSurfaces();
    ASSERT_NE(display.BackBuffer, nullptr);
    Surface& b = *display.BackBuffer;
    Rect left{0, 0, 320, 480}, right{320, 0, 640, 480};
    // Pure red and pure blue are expected back exactly, even through the 8-bit and 16-bit
    // surfaces. Being different in the first and last channel, they also reveal a swap of red and
    // blue.
    b.BltColorFill(&left, b.MapRGB(0xFF0000));
    b.BltColorFill(&right, b.MapRGB(0x0000FF));
    PresentFrame(false, true);
    TermDD();
    std::string shown;
    for (const auto& e : std::filesystem::directory_iterator(dir)) shown = e.path().string();
    ASSERT_FALSE(shown.empty());
    DecodedPicture p;
    ASSERT_TRUE(DecodeBmp(test::ReadFile(shown), p));
    // Full screen fills the dummy desktop (1024 x 768, the same shape).
    int w = c.windowed ? (c.half ? 320 : 640) : 1024, h = c.windowed ? (c.half ? 240 : 480) : 768;
    ASSERT_EQ(p.width, w);
    ASSERT_EQ(p.height, h);
    // Pixels are stored row by row from the top: in the 640-wide window, (319, 479) is entry 479 *
    // 640 + 319 = 306879.
    auto at = [&](int x, int y) { return p.xrgb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; };
    EXPECT_EQ(at(0, 0), 0xFF0000u);
    // The pixels on both sides of the seam are tested, 511 and 512 when the frame is stretched to
    // 1024. Scaling must therefore keep the edge in the middle and not blend the two colours.
    EXPECT_EQ(at(w / 2 - 1, h - 1), 0xFF0000u);
    EXPECT_EQ(at(w / 2, 0), 0x0000FFu);
    EXPECT_EQ(at(w - 1, h - 1), 0x0000FFu);
  }
  unsetenv("SDL_VIDEO_DUMMY_SAVE_FRAMES");
  ASSERT_EQ(chdir(oldCwd), 0);
  free(oldCwd);
}
