// The shutter, its picture variant, the timed screen wipe and the scrolling
// tiles of the result screen.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "media/pictures.h"
#include "media/present.h"
#include "platform/pump.h"
#include "screen/transitions.h"
#include "tests/screen/screen_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

void FillBack(uint32_t rgb) { display.BackBuffer->BltColorFill(nullptr, display.BackBuffer->MapRGB(rgb)); }

int32_t CountOf(uint32_t rgb) {
  int32_t n = 0;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) n += Px(x, y) == rgb;
  return n;
}

class ShutterTest : public ScreenTest {};

TEST_F(ShutterTest, HalfClosedShutterCoversAlternateStripsFromEachSide) {
  FillBack(kWhite);
  DrawShutter(50);
  for (int32_t y = 0; y < 480; ++y) {
    const bool leftStrip = y % 4 < 2;
    // Left strips cover x 0..319, right strips x 320..639.
    EXPECT_EQ(Px(0, y), leftStrip ? 0u : kWhite) << y;
    EXPECT_EQ(Px(319, y), leftStrip ? 0u : kWhite) << y;
    EXPECT_EQ(Px(320, y), leftStrip ? kWhite : 0u) << y;
    EXPECT_EQ(Px(639, y), leftStrip ? kWhite : 0u) << y;
  }
}

TEST_F(ShutterTest, WidthsAtTheEnds) {
  struct Case {
    float percent;
    int32_t width;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c : std::vector<Case>{{0, 0}, {-5, 0}, {nan, 0}, {0.07f, 0}, {0.08f, 1}, {50, 320},
                                         {99.9f, 639}, {100, 640}, {150, 640}, {1e30f, 640}})
    EXPECT_EQ(ShutterWidth(c.percent), c.width) << c.percent;
}

TEST_F(ShutterTest, ClosedShutterIsBlackAndOpenDrawsNothing) {
  for (float p : {100.0f, 150.0f}) {
    FillBack(kWhite);
    DrawShutter(p);
    EXPECT_EQ(CountOf(kWhite), 0) << p;
  }
  for (float p : {0.0f, -10.0f}) {
    FillBack(kWhite);
    DrawShutter(p);
    EXPECT_EQ(CountOf(kWhite), 640 * 480) << p;
  }
}

TEST_F(ShutterTest, ImageShutterTakesTheStripsFromThePicture) {
  FillBack(kWhite);
  auto pic = BlockSheet(640, 480, {0x3366CC});
  DrawShutterImage(25, pic.get());  // 160 pixels
  EXPECT_EQ(Px(0, 0), 0x3366CCu);
  EXPECT_EQ(Px(159, 1), 0x3366CCu);
  EXPECT_EQ(Px(160, 0), kWhite);
  EXPECT_EQ(Px(0, 2), kWhite);
  EXPECT_EQ(Px(480, 2), 0x3366CCu);
  EXPECT_EQ(Px(479, 2), kWhite);
  // No picture: nothing drawn, nothing crashes.
  DrawShutterImage(100, nullptr);
  EXPECT_EQ(Px(300, 300), kWhite);
}

class WipeTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The clock moves one frame in every pass of the pump; each frame's
    // elapsed time and its shutter coverage are noted as it is presented.
    AddPumpSource([this] {
      frames.push_back(CountOf(kWhite));
      ClockAdvance(step);
    });
  }
  uint32_t step = 16;
  std::vector<int32_t> frames;  // white pixels of each presented frame
};

TEST_F(WipeTest, ClosingWipeEndsBlackAndOpeningWipeEndsOnThePicture) {
  FillBack(kWhite);
  const uint32_t start = timeGetTime();
  ScreenWipe(1);
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ(frames.front(), 640 * 480);  // elapsed 0: still open
  EXPECT_EQ(frames.back(), 0);           // the last frame is closed
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_LE(frames[i], frames[i - 1]);
  EXPECT_GT(timeGetTime() - start, 200u);
  EXPECT_EQ(static_cast<uint32_t>(play.TransitionStart), start);

  frames.clear();
  FillBack(kWhite);
  ScreenWipe(2);
  EXPECT_EQ(frames.front(), 0);
  EXPECT_EQ(frames.back(), 640 * 480);
}

TEST_F(WipeTest, OpeningWipeWhoseFirstFrameIsLateShowsOnlyTheOpenFrame) {
  step = 300;
  FillBack(kWhite);
  ScreenWipe(2);
  // The first frame (elapsed 0) is closed; the clock then jumps past 200 ms
  // and only the final open frame follows.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1], 640 * 480);
}

class TilesTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    pictures.ResObjSurface = BlockSheet(640, 480, {0x10A040});
    settings.DRAWLIMIT = 0;
  }
};

TEST_F(TilesTest, TilesFillTheClipAndNothingOutsideIt) {
  present.ClipRect = Rect{0, 100, 640, 300};
  DrawScrollingTiles();
  EXPECT_EQ(BoxOf(0x10A040), (Rect{0, 100, 640, 300}));
  EXPECT_EQ(CountOf(0x10A040), 640 * 200);
}

TEST_F(TilesTest, AnEmptyBandOrTheDrawLimitDrawsNothing) {
  present.ClipRect = Rect{0, 240, 640, 240};
  DrawScrollingTiles();
  EXPECT_EQ(CountOf(0x10A040), 0);
  present.ClipRect = Rect{0, 0, 640, 480};
  settings.DRAWLIMIT = 3;
  DrawScrollingTiles();
  EXPECT_EQ(CountOf(0x10A040), 0);
  settings.DRAWLIMIT = 0;
  pictures.ResObjSurface.reset();
  DrawScrollingTiles();
  EXPECT_EQ(CountOf(0x10A040), 0);
}

TEST_F(TilesTest, RowsMoveAgainstEachOtherAndThePatternRepeatsEvery6400Ms) {
  // A tile of two colours shows which way each row went.
  std::vector<uint32_t> px(640 * 480, 0x202020);
  for (int32_t y = 0; y < 120; ++y)
    for (int32_t x = 0; x < 160; ++x) px[static_cast<size_t>(y) * 640 + x] = x < 80 ? 0xFF0000 : 0x0000FF;
  pictures.ResObjSurface = Surface::FromXRGB(640, 480, px.data(), 32);
  present.ClipRect = Rect{0, 0, 640, 480};
  ClockSet(6400 * 20);
  DrawScrollingTiles();
  std::vector<uint32_t> first;
  for (int32_t y = 0; y < 480; y += 7)
    for (int32_t x = 0; x < 640; x += 7) first.push_back(Px(x, y));
  // off 0: even rows start at x -320 (a red half at x 0), rows at y 0, 120, ...
  EXPECT_EQ(Px(0, 10), 0xFF0000u);
  EXPECT_EQ(Px(80, 10), 0x0000FFu);
  // 400 ms on: off 20; even rows moved 20 right, odd rows 20 left, all 15 up.
  ClockAdvance(400);
  ClearBack();
  DrawScrollingTiles();
  EXPECT_EQ(Px(19, 10), 0x0000FFu);   // even row 0: the blue half of the tile before now ends at 20
  EXPECT_EQ(Px(20, 10), 0xFF0000u);
  EXPECT_EQ(Px(59, 110), 0xFF0000u);  // odd row 1: y 105, its first tile at x -20, red up to x 60
  EXPECT_EQ(Px(60, 110), 0x0000FFu);
  ClockAdvance(6000);
  ClearBack();
  DrawScrollingTiles();
  std::vector<uint32_t> again;
  for (int32_t y = 0; y < 480; y += 7)
    for (int32_t x = 0; x < 640; x += 7) again.push_back(Px(x, y));
  EXPECT_EQ(first, again);
}

}  // namespace
