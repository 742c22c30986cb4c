// The field-wide elements of a play frame: lane light beams, timing lights,
// judge lines, bombs, progress bars, layers and the number fields.
#include <gtest/gtest.h>

#include "engine/common/log.h"
#include "screen/transitions.h"
#include "tests/screen/field_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {

constexpr uint32_t kBeam = 0x3060F0, kBomb = 0xF0F020, kJudge = 0xE02020, kBar = 0x20E0E0, kLayer = 0x808000,
                   kBlink = 0x20F020, kFrame = 0x404040;

class Frame : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    // Surface 3: beam 10 x 100 at (0, 0); bomb frames 20 x 20 at (10, 0) and
    // (30, 0); judge line 40 x 4 at (50, 0); progress bar 8 x 200 at
    // (90, 0); layer 16 x 16 at (98, 0); timing light 10 x 6 at (114, 0);
    // lane frame piece 60 x 300 at (124, 0).
    std::vector<uint32_t> px(400 * 300, 0);
    auto fill = [&](int x0, int y0, int w, int h, uint32_t c) {
      for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) px[static_cast<size_t>(y) * 400 + x] = c;
    };
    fill(0, 0, 10, 100, kBeam);
    fill(10, 0, 20, 20, kBomb);
    fill(30, 0, 20, 20, kBomb + 1);
    fill(50, 0, 40, 4, kJudge);
    fill(90, 0, 8, 200, kBar);
    fill(98, 0, 16, 16, kLayer);
    fill(114, 0, 10, 6, kBlink);
    fill(124, 0, 60, 300, kFrame);
    skin.SkinSurfaces[3] = Surface::FromXRGB(400, 300, px.data(), 32);
    DefineClip(30, 3, Rect{0, 0, 10, 100});
    DefineClip(31, 3, Rect{10, 0, 30, 20}, 2, 40);  // two frames of 40 ms
    DefineClip(32, 3, Rect{50, 0, 90, 4});
    DefineClip(33, 3, Rect{90, 0, 98, 200});
    DefineClip(34, 3, Rect{98, 0, 114, 16});
    DefineClip(35, 3, Rect{114, 0, 124, 6});
    DefineClip(36, 3, Rect{124, 0, 184, 300});
    skin.NoteSprites[1].LightClip = 30;  // lane 11
    skin.BombRects[2] = SkinRect{31, 0, 0, 0, 0};
    skin.JudgePosRects[0][0] = SkinRect{32, 20, 400, 0, 0};
    skin.JudgePosRects[1][0] = SkinRect{32, 300, 400, 0, 0};
    ClockSet(50000);
  }
  // Frames at fps until lane 11's light settles; -1 when it does not within 200.
  int FramesToSettle(double fps) {
    present.FrameRate = fps;
    for (int n = 1; n <= 200; ++n) {
      ClearBack();
      DrawPlayScreen();
      if (play.LaneLitState[0] == 127) return n;
    }
    return -1;
  }
};

TEST_F(Frame, LaneLightEasesByFrameTime) {
  struct Case {
    double fps;
    uint8_t from;
    float level;
    int frames;
  } cases[] = {
      {60, 1, 0, 3},   // rises ten times faster ...
      {60, 0, 1, 56},  // ... than it fades
      {30, 1, 0, 1},   // a rising step past full stops at full
      {2, 0, 1, 1},    // so does a falling one at a very low rate
      {60, 0, 0, 1},   // pressed and released within one frame
  };
  for (const Case& c : cases) {
    play.LaneLitState[0] = c.from;
    playscreen.LaneLightLevel[0] = c.level;
    EXPECT_EQ(FramesToSettle(c.fps), c.frames) << c.fps << " fps from " << int{c.from};
    EXPECT_GE(playscreen.LaneLightLevel[0], 0.0f);
    EXPECT_LE(playscreen.LaneLightLevel[0], 1.0f);
  }
  // Without a frame rate the light does not move.
  play.LaneLitState[0] = 1;
  playscreen.LaneLightLevel[0] = 0;
  EXPECT_EQ(FramesToSettle(0), -1);
  EXPECT_EQ(playscreen.LaneLightLevel[0], 0.0f);
}

TEST_F(Frame, BeamShowsItsTopPartWithTheLowerEdgeFixed) {
  present.FrameRate = 60;
  play.LaneLitState[0] = 1;
  DrawPlayScreen();  // level 0.8
  EXPECT_EQ(BoxOf(kBeam), (Rect{20, 20, 30, 100}));
  // Settled: the whole beam while held, nothing when released.
  play.LaneLitState[0] = 127;
  play.LaneHeld[0] = true;
  ClearBack();
  DrawPlayScreen();
  EXPECT_EQ(BoxOf(kBeam), (Rect{20, 0, 30, 100}));
  play.LaneHeld[0] = false;
  ClearBack();
  DrawPlayScreen();
  EXPECT_EQ(BoxOf(kBeam), Rect{});
}

TEST_F(Frame, TimingLightWhileTheArmedNoteIsWithinTheGreatWindow) {
  skin.BlinkRects[0][0] = SkinRect{35, 20, 410, 0, 0};
  chart.JudgeWindows[1] = 6;
  SetObjects({Obj(1000, 11)});
  play.LaneNextNote[0] = 0;
  for (double pos : {993.0, 994.5, 1005.9, 1006.0}) {
    play.PlayPosition = pos;
    ClearBack();
    DrawPlayScreen();
    EXPECT_EQ(BoxOf(kBlink).right != 0, std::abs(1000 - pos) < 6) << pos;
  }
}

TEST_F(Frame, JudgeLinesAndBombsInTheSplitField) {
  play.LaneBombKind[0] = 3;  // PERFECT on lane 11
  play.LaneBombTime[0] = 50000 - 10;
  DrawPlayScreen();
  EXPECT_EQ(RowsAt(50, kJudge), (std::vector<int32_t>{400, 401, 402, 403}));
  // Centred on the note sprite (x 20, 10 wide) and on the judge line.
  EXPECT_EQ(BoxOf(kBomb), (Rect{15, 390, 35, 410}));

  options.SplitMode = true;
  ClearBack();
  DrawPlayScreen();
  EXPECT_EQ(RowsAt(50, kJudge), (std::vector<int32_t>{200, 201, 202, 203}));
  EXPECT_EQ(BoxOf(kBomb), (Rect{15, 190, 35, 210}));
}

TEST_F(Frame, BombsAnimateByWallClockAndEndAfterOneRun) {
  play.LaneBombKind[0] = 3;
  struct {
    int32_t age;
    uint32_t colour;  // 0: gone
  } steps[] = {{0, kBomb}, {39, kBomb}, {40, kBomb + 1}, {79, kBomb + 1}, {80, kBomb}, {81, 0}};
  for (auto& s : steps) {
    play.LaneBombTime[0] = 50000 - s.age;
    ClearBack();
    DrawPlayScreen();
    if (s.colour) {
      EXPECT_NE(BoxOf(s.colour).right, 0) << s.age;
      EXPECT_EQ(play.LaneBombKind[0], 3);
    } else {
      EXPECT_EQ(BoxOf(kBomb).right + BoxOf(kBomb + 1).right, 0);
      EXPECT_EQ(play.LaneBombKind[0], 0);
    }
  }
}

TEST_F(Frame, ProgressBarsDrainBlinkAndNeedTwoFieldsWhenTheyAskForThem) {
  skin.LenRects[0] = SkinRect{33, 600, 100, 0, 0};
  skin.LenDefined[0] = true;
  skin.LenRects[1] = SkinRect{33, 620, 100, 1, 0};  // a two-field bar
  skin.LenDefined[1] = true;
  chart.PlayLengthMs = 100000;
  chart.ChartHeader.Length = 100000;
  chart.MeasureLength[0] = 1.0f;
  play.CurrentMeasure = 0;
  play.CurrentMeasureStart = 0;
  play.PlayTimeMs = 25000;  // a quarter through: 50 of 200 rows gone
  play.PlayPosition = 30;   // 30 units into the quarter measure
  DrawPlayScreen();
  // The bar from its drain point down, and the pulse strip, 8 f rows cut
  // there, drawn f of the way down (f = 1 - (30 / 48)^2).
  EXPECT_EQ(RowsAt(604, kBar).size(), 150u + 5u);
  EXPECT_EQ(BoxOf(kBar), (Rect{600, 130, 608, 300}));
  // On the beat only the pulse strip shows, at nearly its full size.
  play.PlayPosition = 48 * 3 + 2;
  ClearBack();
  DrawPlayScreen();
  EXPECT_EQ(BoxOf(kBar), (Rect{600, 149, 608, 157}));
  // With two fields the second bar joins.
  chart.PlayFields = 2;
  play.PlayPosition = 30;
  ClearBack();
  DrawPlayScreen();
  EXPECT_EQ(BoxOf(kBar), (Rect{600, 130, 628, 300}));
  // Past the chart's length there are no bars; without a length neither.
  play.PlayTimeMs = 100000;
  ClearBack();
  DrawPlayScreen();
  EXPECT_EQ(BoxOf(kBar), Rect{});
  play.PlayTimeMs = 25000;
  chart.PlayLengthMs = 0;
  ClearBack();
  DrawPlayScreen();
  EXPECT_EQ(BoxOf(kBar), Rect{});
}

TEST_F(Frame, LayersByPositionAndFieldCountAndLaneFrames) {
  skin.LayerCount = 2;
  skin.LayerIds[0] = 5, skin.LayerIds[1] = 6, skin.LayerIds[2] = 7;
  skin.LayerClip[5] = 34, skin.LayerX[5] = 630, skin.LayerY[5] = 10;  // cut at the screen edge
  skin.LayerClip[6] = 34, skin.LayerX[6] = -1, skin.LayerY[6] = 50;   // negative: skipped
  skin.LayerClip[7] = 34, skin.LayerX[7] = 300, skin.LayerY[7] = 50, skin.LayerDoubleOnly[7] = true;
  skin.LineRects[0][0][3] = SkinRect{36, 10, 20, 0, 0};
  skin.LineRects[0][1][3] = SkinRect{36, 30, 20, 0, 0};
  skin.LineCount[0] = 0;
  skin.LineKinds[0][0] = 3;
  DrawPlayScreen();
  EXPECT_EQ(BoxOf(kLayer), (Rect{630, 10, 640, 26}));
  EXPECT_EQ(BoxOf(kFrame).left, 10);
  chart.PlayFields = 2;
  settings.ScratchSide[0] = true;
  ClearBack();
  DrawPlayScreen();
  EXPECT_EQ(BoxOf(kLayer), (Rect{300, 10, 640, 66}));
  EXPECT_EQ(BoxOf(kFrame).left, 30);  // the right-scratch piece
}

TEST_F(Frame, NumberFieldsAndTheScrollingTitle) {
  // Digit font 1 on surface 4: glyph g in its own colour; system font on 1.
  std::vector<uint32_t> cols;
  for (int g = 0; g < 14; ++g) cols.push_back(0x102030u * static_cast<uint32_t>(g + 1));
  skin.SkinSurfaces[4] = BlockSheet(6, 8, cols);
  NumberFont& f = skin.NumberFonts[1];
  f.Surface = 4;
  f.Width = 6;
  f.Height = 8;
  for (int g = 0; g < 14; ++g) f.Glyphs[static_cast<size_t>(g)] = Rect{g * 6, 0, g * 6 + 6, 8};
  skin.BpmPos = SkinRect{1, 100, 10, 3, 0};
  skin.ProgressPos = SkinRect{1, 100, 30, 2, 0};
  play.ScrollBPM = 150.4f;
  chart.PlayLengthMs = 1000;
  play.PlayTimeMs = 5000;  // past the end: 99 at most
  DrawPlayScreen();
  auto digitAt = [&](int x, int y) {
    uint32_t c = Px(x, y);
    for (int g = 1; g <= 10; ++g)
      if (c == cols[static_cast<size_t>(g)]) return g - 1;
    return -1;
  };
  EXPECT_EQ(digitAt(102, 12), 1);
  EXPECT_EQ(digitAt(108, 12), 5);
  EXPECT_EQ(digitAt(114, 12), 0);
  EXPECT_EQ(digitAt(102, 32), 9);
  EXPECT_EQ(digitAt(108, 32), 9);

  // The title: three 8-pixel cells, one character further every 200 ms.
  std::vector<uint32_t> glyphs;
  for (int c = 33; c <= 126; ++c) glyphs.push_back(0x010101u * static_cast<uint32_t>(c));
  skin.SkinSurfaces[1] = BlockSheet(8, 8, glyphs);
  skin.SysFontCharW = 8;
  for (int c = 33; c <= 126; ++c) skin.SysFontRects[static_cast<size_t>(c - 32)] = Rect{(c - 33) * 8, 0, (c - 33) * 8 + 8, 8};
  skin.TitleArea = SkinArea{300, 200, 24, 8};
  skin.TitleScrollChars = 3;
  chart.TitleScrollText = "   AB";
  auto title = [&] {
    std::string s;
    for (int k = 0; k < 3; ++k) {
      uint32_t c = Px(300 + 8 * k + 2, 202);
      s += c == 0 ? ' ' : static_cast<char>(c & 0xFF);
    }
    return s;
  };
  const std::pair<int32_t, const char*> frames[] = {
      {0, "   "}, {200, "  A"}, {400, " AB"}, {600, "AB "}, {800, "B  "}, {1000, "   "}};
  for (auto [ms, want] : frames) {
    play.PlayTimeMs = ms;
    ClearBack();
    DrawPlayScreen();
    EXPECT_EQ(title(), want) << ms;
  }
}

}  // namespace
