/*
 * Checks how LoadBmp fills the background picture slots from the paths in chart. Each slot has a
 * surface, a size and the path it was loaded from, and that remembered path decides whether a
 * later call loads again. The tests write small bitmaps to a temporary folder, call LoadBmp with a
 * slot number, then look at the slot, the message text and the debug log. The display is a fake
 * one, and the clock is set by hand.
 */
#include <gtest/gtest.h>

#include "engine/common/settings.h"
#include "engine/bg_pictures.h"
#include "engine/chart.h"
#include "engine/common/log.h"
#include "media/display.h"
#include "platform/clock.h"
#include "tests/media/bmp_test.h"
#include "tests/media/fake_display.h"
#include "tests/support/fixtures.h"

using namespace kvt;

namespace {

// Makes an 8-bit bitmap with every pixel set to palette entry 1. Rows are padded to a multiple of
// four bytes, so a width of 3 takes 4 bytes per row.
std::string bmpOfSize(int w, int h) {
  test::BmpSpec s;
  s.width = w;
  s.height = h;
  s.bpp = 8;
  s.palette = {0x000000, 0x336699};
  s.pixels.assign(static_cast<size_t>((w + 3) / 4 * 4) * static_cast<size_t>(h), '\1');
  return test::MakeBmp(s);
}

size_t count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  // The search resumes one character after each hit, so overlapping matches would count too.
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) n++;
  return n;
}

class LoadBmpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = Settings{};
    settings.Windowed = true;
    options = ReadOptions{};
    chart = ChartData{};
    bgpictures = BgPictures{};
    dir = test::MakeTempDir("bga");
    logPath = dir + "/debug.txt";
    SetDebugLogPath(logPath);
    // The fake display has to be installed before InitDD.
    test::UseFakeDisplay(16);
    InitDD();
    ClockSetManual(true);
    // The clock stands still from here on, which makes the "in 0ms" in the messages exact.
    ClockSet(5000);
  }
  void TearDown() override {
    ClockSetManual(false);
    // Closed down while the fake display is still in place; only then are the display state and
    // the factory cleared.
    TermDD();
    display = DisplayState{};
    SetDisplayFactory(nullptr);
  }
  std::string dir, logPath;
};

}  // namespace

TEST_F(LoadBmpTest, LoadsOnceKeepsTheSlotAndReloadsWhenTheFileChanges) {
  std::string a = test::WriteFile(dir + "/back.Bmp", bmpOfSize(320, 240));
  std::string b = test::WriteFile(dir + "/b.bmp", bmpOfSize(16, 8));
  chart.BmpPath[1] = a;
  LoadBmp(1);
  SurfacePtr first = bgpictures.BmpSurface[1];
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(bgpictures.BmpRect[1].right, 320);
  EXPECT_EQ(bgpictures.BmpRect[1].bottom, 240);
  EXPECT_EQ(bgpictures.BmpRect[1].left, 0);
  EXPECT_EQ(bgpictures.BmpLoadedPath[1], a);
  std::string log = test::ReadFile(logPath);
  EXPECT_NE(log.find("[LoadBitmap] : " + a), std::string::npos);
  EXPECT_NE(log.find("BGA1: 320x240 on ??? (in 0ms)"), std::string::npos) << log;
  EXPECT_EQ(logstate.MessageText, "BGA LOAD: 1 (in 0ms)");

  // The same file again only marks the slot: no message, no log line.
  logstate.MessageText.clear();
  // Cleared so that the 255 below can only come from the second call, even though the picture
  // itself is not loaded again.
  chart.BmpLoaded[1] = 0;
  LoadBmp(1);
  EXPECT_EQ(chart.BmpLoaded[1], 255);
  // The same surface pointer shows that the slot was kept, not refilled with an equal picture.
  EXPECT_EQ(bgpictures.BmpSurface[1], first);
  EXPECT_EQ(logstate.MessageText, "");
  EXPECT_EQ(count(test::ReadFile(logPath), "BGA1:"), 1u);

  // Another file replaces the picture.
  chart.BmpPath[1] = b;
  LoadBmp(1);
  ASSERT_NE(bgpictures.BmpSurface[1], nullptr);
  EXPECT_NE(bgpictures.BmpSurface[1], first);
  EXPECT_EQ(bgpictures.BmpRect[1].right, 16);

  // An empty path empties the slot; naming the file again loads it again.
  chart.BmpPath[1] = "";
  // Emptying also makes the slot forget its file; otherwise naming b again would count as already
  // loaded.
  LoadBmp(1);
  EXPECT_EQ(bgpictures.BmpSurface[1], nullptr);
  chart.BmpPath[1] = b;
  LoadBmp(1);
  EXPECT_NE(bgpictures.BmpSurface[1], nullptr);

  // Ids outside 0..255 are ignored.
  LoadBmp(-1);
  LoadBmp(256);
}

TEST_F(LoadBmpTest, OtherExtensionsGoThroughThePictureBoxAndBlackIsTheKey) {
  // The bytes are a bitmap under all three names, so only the extension can be what selects the
  // other loading path.
  std::string bytes = bmpOfSize(4, 2);
  for (const char* name : {"x.rle", "x.jpg", "x.png"}) {
    SCOPED_TRACE(name);
    // The log is removed on each pass, so the searches below see only this file's lines.
    std::remove(logPath.c_str());
    bgpictures = BgPictures{};
    chart.BmpPath[7] = test::WriteFile(dir + "/" + name, bytes);
    LoadBmp(7);
    ASSERT_NE(bgpictures.BmpSurface[7], nullptr);
    EXPECT_EQ(test::ReadFile(logPath).find("[LoadBitmap]"), std::string::npos);
    EXPECT_NE(test::ReadFile(logPath).find("BGA7: 4x2 on ???"), std::string::npos);
    EXPECT_TRUE(bgpictures.BmpSurface[7]->HasColorKey());
  }
  // Key: black only (the high value 0x0F0F0F is not a range).
  SurfacePtr s = Surface::Create(2, 1, 16);
  s->SetPixel(0, 0, s->MapRGB(0x000000));
  s->SetPixel(1, 0, s->MapRGB(0x080808));
  // The second pixel, 0x080808, lies between the two key values. It is still copied, so only the
  // low value acts as the key.
  s->SetColorKey(0, 0x0F0F0F, false);
  SurfacePtr d = Surface::Create(2, 1, 16);
  // White makes a skipped pixel visible: the keyed one stays white and the copied one does not.
  d->BltColorFill(nullptr, d->MapRGB(0xFFFFFF));
  d->BltFast(0, 0, s, nullptr, DDBLTFAST_SRCCOLORKEY);
  EXPECT_EQ(d->GetPixelRGB(0, 0), 0xFFFFFFu);
  EXPECT_NE(d->GetPixelRGB(1, 0), 0xFFFFFFu);
}

TEST_F(LoadBmpTest, AnUnreadableFileIsTriedOnceAndTheSizeStays) {
  chart.BmpPath[2] = dir + "/nothing.bmp";
  // A size left from earlier; the failed load keeps it and even logs it as 11x12.
  bgpictures.BmpRect[2] = Rect{0, 0, 11, 12};
  LoadBmp(2);
  EXPECT_EQ(bgpictures.BmpSurface[2], nullptr);
  EXPECT_EQ(bgpictures.BmpLoadedPath[2], dir + "/nothing.bmp");
  EXPECT_NE(test::ReadFile(logPath).find("BGA2: 11x12 on ???"), std::string::npos);
  std::remove(logPath.c_str());
  // The file is now there and readable, but the slot already remembers this path, so the next call
  // returns without trying or logging.
  test::WriteFile(dir + "/nothing.bmp", bmpOfSize(2, 2));
  LoadBmp(2);  // not retried until the chart preparation empties the slot
  EXPECT_EQ(bgpictures.BmpSurface[2], nullptr);
  EXPECT_EQ(test::ReadFile(logPath), "");
}

TEST_F(LoadBmpTest, NamesAsChartsWriteThemFindTheFile) {
  test::WriteFile(dir + "/sub/Pic01.bmp", bmpOfSize(3, 3));
  // Backslashes and different case in both the folder and the file name must still lead to
  // sub/Pic01.bmp.
  chart.BmpPath[9] = dir + "\\SUB\\pic01.BMP";
  LoadBmp(9);
  ASSERT_NE(bgpictures.BmpSurface[9], nullptr);
  EXPECT_EQ(bgpictures.BmpRect[9].right, 3);
  // The slot remembers the name as the chart wrote it.
  EXPECT_EQ(bgpictures.BmpLoadedPath[9], dir + "\\SUB\\pic01.BMP");
}

TEST_F(LoadBmpTest, CourseModeTakesTheStagesPicture) {
  options.CourseMode = true;
  chart.CourseBmpPath.resize(2);
  // Stages count from zero, so this is the second of the two entries.
  chart.CourseStage = 1;
  chart.CourseBmpPath[1][0x1F] = test::WriteFile(dir + "/stage2.bmp", bmpOfSize(8, 8));
  // In course mode the stage's path overwrites this one before loading.
  chart.BmpPath[0x1F] = "stale";
  LoadBmp(0x1F);
  EXPECT_EQ(chart.BmpPath[0x1F], dir + "/stage2.bmp");
  ASSERT_NE(bgpictures.BmpSurface[0x1F], nullptr);
  // The slot number is logged in hex: 31 appears as 1F.
  EXPECT_NE(test::ReadFile(logPath).find("BGA1F: 8x8"), std::string::npos);
  // A stage outside the course table leaves the path as it is.
  chart.CourseStage = 5;
  chart.BmpPath[3] = "";
  // Stage 5 lies outside the two-entry table, so the empty path set above is used and the slot
  // stays empty.
  LoadBmp(3);
  EXPECT_EQ(bgpictures.BmpSurface[3], nullptr);
}
