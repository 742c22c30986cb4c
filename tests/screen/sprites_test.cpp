// Clip animation, bitmap-font numbers, the system font and the judgement
// display, checked on the pixels they leave on the back buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "screen/sys_text.h"
#include "screen/transitions.h"
#include "tests/screen/screen_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {

// The bounding box of everything drawn on the back buffer (all zero when
// it is black).
Rect Drawn() {
  Rect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x)
      if (Px(x, y) != 0) {
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1);
        r.bottom = std::max(r.bottom, y + 1);
      }
  return r.right == INT32_MIN ? Rect{} : r;
}

constexpr uint32_t kPicture = 0x00C000;

uint32_t GlyphColour(int g) { return 0x204060u + static_cast<uint32_t>(g) * 0x010305u; }

// Where each glyph run starts on row y: (x, glyph).
std::vector<std::pair<int, int>> GlyphRuns(int y, int glyphs) {
  std::vector<std::pair<int, int>> runs;
  uint32_t prev = 0;
  for (int x = 0; x < 640; ++x) {
    uint32_t c = Px(x, y);
    if (c != prev && c != 0)
      for (int g = 0; g < glyphs; ++g)
        if (c == GlyphColour(g)) runs.emplace_back(x, g);
    prev = c;
  }
  return runs;
}

class Sprites : public ScreenTest {
 protected:
  NumberFont font;
  void SetUp() override {
    ScreenTest::SetUp();
    std::vector<uint32_t> cols;
    for (int g = 0; g < 14; ++g) cols.push_back(GlyphColour(g));
    skin.SkinSurfaces[2] = BlockSheet(8, 8, cols);
    font.Surface = 2;
    font.Width = 8;
    font.Height = 8;
    for (int g = 0; g < 14; ++g) font.Glyphs[static_cast<size_t>(g)] = Rect{g * 8, 0, g * 8 + 8, 8};
  }
};

// Glyphs: 0 "/", 1..10 "0".."9", 11 "-", 12 ".", 13 ":".
TEST_F(Sprites, DrawNumberCells) {
  struct Case {
    const char* text;
    int16_t digits;
    std::vector<std::pair<int, int>> runs;  // x from 100
  } cases[] = {
      {"1234", 6, {{16, 2}, {24, 3}, {32, 4}, {40, 5}}},  // two blank cells
      {"0", 6, {{40, 1}}},                                 // only the last zero
      {"-12", 4, {{0, 11}, {16, 2}, {24, 3}}},             // minus, blank, 12
      {"01:05", 0, {{8, 2}, {13, 13}, {18, 1}, {26, 6}}},  // colon 3 left, the rest 6
      {"12.5", 0, {{0, 2}, {8, 3}, {16, 12}, {24, 6}}},
      {"1234567", 3, {{0, 2}, {8, 3}, {16, 4}, {24, 5}, {32, 6}, {40, 7}, {48, 8}}},
      {"2.5", 2, {{8, 4}}},                                // rounds to 03
      {"a b", 0, {}},                                      // no glyphs at all
      {"", 0, {}},
      {"/9", 0, {{0, 0}, {8, 10}}},
  };
  for (const Case& c : cases) {
    ClearBack();
    DrawNumber(font, 100, 50, c.text, c.digits);
    std::vector<std::pair<int, int>> want;
    for (auto [x, g] : c.runs) want.emplace_back(100 + x, g);
    EXPECT_EQ(GlyphRuns(54, 14), want) << c.text << " / " << c.digits;
  }
}

TEST_F(Sprites, DrawNumberSpacingSourceAndScreenEdges) {
  font.Spacing = 2;
  DrawNumber(font, 0, 0, "11", 0);
  EXPECT_EQ(GlyphRuns(4, 14), (std::vector<std::pair<int, int>>{{0, 2}, {10, 2}}));
  // Cut at the edges, not dropped.
  ClearBack();
  DrawNumber(font, -4, 472, "7", 0);
  DrawNumber(font, 636, 476, "8", 0);
  EXPECT_EQ(BoxOf(GlyphColour(8)), (Rect{0, 472, 4, 480}));
  EXPECT_EQ(BoxOf(GlyphColour(9)), (Rect{636, 476, 640, 480}));
  // Another source surface in place of the font's own.
  ClearBack();
  SurfacePtr other = BlockSheet(8, 8, std::vector<uint32_t>(14, 0x00FF00));
  DrawNumber(font, 10, 10, "5", 0, other.get());
  EXPECT_EQ(Px(12, 12), 0x00FF00u);
  // Nothing at all without a surface.
  ClearBack();
  skin.SkinSurfaces[2].reset();
  DrawNumber(font, 10, 10, "5", 0);
  EXPECT_EQ(BoxOf(GlyphColour(6)), Rect{});
}

TEST_F(Sprites, AnimateClipsByTimeAndByPosition) {
  auto clip = [](uint8_t mode, float interval, int frames) {
    ClipSprite c;
    c.Mode = mode;
    c.Interval = interval;
    c.FrameCount = static_cast<int16_t>(frames);
    for (int k = 0; k < frames; ++k) c.Frames.push_back(Rect{k * 10, 0, k * 10 + 10, 10});
    c.Current = c.Frames.empty() ? Rect{} : c.Frames[0];
    return c;
  };
  skin.ClipSprites[1] = clip(1, 100, 4);   // ms
  skin.ClipSprites[2] = clip(2, 48, 4);    // chart units, from the bar line
  skin.ClipSprites[3] = clip(1, 0.2f, 4);  // rounds to 0: left alone
  skin.ClipSprites[4] = clip(0, 10, 4);    // not defined
  skin.ClipCount = 3;
  skin.ClipList[0] = 1, skin.ClipList[1] = 2, skin.ClipList[2] = 3, skin.ClipList[3] = 4;
  struct {
    int32_t ms;
    double pos;
    int32_t measureStart;
    int want1, want2;
  } cases[] = {
      {0, 0, 0, 0, 0},     {250, 100, 0, 2, 2}, {799, 240, 192, 3, 1},
      {1000, 400, 384, 2, 0}, {-150, -30, 0, 2, 0},  // negative frame: unchanged
  };
  for (auto& c : cases) {
    play.PlayTimeMs = c.ms;
    play.PlayPosition = c.pos;
    play.CurrentMeasureStart = c.measureStart;
    AnimateClips();
    EXPECT_EQ(skin.ClipSprites[1].Current.left, c.want1 * 10) << c.ms;
    EXPECT_EQ(skin.ClipSprites[2].Current.left, c.want2 * 10) << c.pos;
    EXPECT_EQ(skin.ClipSprites[3].Current.left, 0);
    EXPECT_EQ(skin.ClipSprites[4].Current.left, 0);
  }
}

class SysText : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // One 8 x 12 cell per code 33..126 in its own colour, code c at c - 33.
    std::vector<uint32_t> cols;
    for (int c = 33; c <= 126; ++c) cols.push_back(GlyphColour(c));
    skin.SkinSurfaces[1] = BlockSheet(8, 12, cols);
    skin.SysFontCharW = 8;
    skin.SysFontCharH = 12;
    for (int c = 33; c <= 126; ++c) skin.SysFontRects[static_cast<size_t>(c - 32)] = Rect{(c - 33) * 8, 0, (c - 33) * 8 + 8, 12};
  }
  static std::vector<std::pair<int, int>> Runs(int y) {
    std::vector<std::pair<int, int>> out;
    uint32_t prev = 0;
    for (int x = 0; x < 640; ++x) {
      uint32_t c = Px(x, y);
      if (c != prev && c != 0)
        for (int g = 33; g <= 126; ++g)
          if (c == GlyphColour(g)) out.emplace_back(x, g);
      prev = c;
    }
    return out;
  }
};

TEST_F(SysText, CellsSpacingAndDoubleByteCharacters) {
  struct {
    const char* text;
    float spacing;
    int x;
    std::vector<std::pair<int, int>> runs;
  } cases[] = {
      {"A B", 0, 10, {{10, 'A'}, {26, 'B'}}},
      {"A B", 1, 10, {{11, 'A'}, {29, 'B'}}},
      {"\xE6\x97\xA5\xE6\x9C\xAC" "1", 0, 10, {{42, '1'}}},  // two double-byte characters take four cells
      {"\xEF\xBD\xB1" "1", 0, 10, {{18, '1'}}},               // a half-width kana is one byte
      {"", 0, 10, {}},
      {"\x7F~", 0, 0, {{8, '~'}}},
      {"AB", 0, 628, {{628, 'A'}}},    // B would end past the edge: left out
      {"AB", 0, -4, {{4, 'B'}}},       // so would A before it
      {"x", 0.5f, 0, {{0, 'x'}}},      // 0.5 to the even neighbour
      {"xx", 0.5f, 0, {{0, 'x'}, {9, 'x'}}},
  };
  for (auto& c : cases) {
    ClearBack();
    DrawSysText(c.x, 100, c.text, c.spacing);
    std::vector<std::pair<int, int>> want = c.runs;
    EXPECT_EQ(Runs(105), want) << c.text;
  }
  // Nothing without the glyph sheet.
  ClearBack();
  skin.SkinSurfaces[1].reset();
  DrawSysText(0, 0, "ABC", 0);
  EXPECT_EQ(Runs(5).size(), 0u);
}

TEST(ClippedBlit, CutsToTheClip) {
  SurfacePtr dst = Surface::Create(640, 480, 32);
  SurfacePtr tile = BlockSheet(160, 120, {0x808080});
  Rect clip{0, 0, 640, 480};
  ASSERT_EQ(BltFastClipped(dst.get(), clip, -40, 470, tile.get(), Rect{0, 0, 160, 120}, 0), DD_OK);
  EXPECT_EQ(dst->GetPixelRGB(0, 470), 0x808080u);
  EXPECT_EQ(dst->GetPixelRGB(119, 479), 0x808080u);
  EXPECT_EQ(dst->GetPixelRGB(120, 479), 0u);
  EXPECT_EQ(dst->GetPixelRGB(0, 469), 0u);
  EXPECT_EQ(BltFastClipped(dst.get(), clip, 700, 0, tile.get(), Rect{0, 0, 160, 120}, 0), DD_OK);
  EXPECT_EQ(BltFastClipped(dst.get(), clip, INT32_MIN, INT32_MAX, tile.get(), Rect{0, 0, 160, 120}, 0), DD_OK);
  // The first frame of the result screen clips to an empty band.
  EXPECT_EQ(BltFastClipped(dst.get(), Rect{0, 240, 640, 240}, 0, 0, tile.get(), Rect{0, 0, 160, 120}, 0), DD_OK);
  EXPECT_EQ(dst->GetPixelRGB(5, 5), 0u);
}

// The judgement sprite is a 100 x 20 block, the digits 10 x 16 blocks.
class Judge : public ScreenTest {
 protected:
  static constexpr uint32_t kSprite = 0xC0A020, kBg = 0x303060, kBar = 0x60C060, kNoMiss = 0xE0E0E0,
                            kMax = 0xE08080, kPressure = 0xFF4000;
  void SetUp() override {
    ScreenTest::SetUp();
    std::vector<uint32_t> cols = {kSprite, kBg, kBar, kNoMiss, kMax, kPressure};
    skin.SkinSurfaces[5] = BlockSheet(100, 20, cols);
    auto clip = [&](int id, int block, int w, int h) {
      ClipSprite& c = skin.ClipSprites[static_cast<size_t>(id)];
      c.Surface = 5;
      c.Mode = 1;
      c.FrameCount = 1;
      c.Width = w;
      c.Height = h;
      c.Frames = {Rect{block * 100, 0, block * 100 + w, h}};
      c.Current = c.Frames[0];
    };
    clip(10, 0, 100, 20);
    clip(11, 1, 60, 4);
    clip(12, 2, 60, 4);
    clip(13, 3, 40, 6);
    clip(14, 4, 40, 6);
    clip(15, 5, 40, 6);
    for (int g = 0; g < 5; ++g) skin.JudgeSpriteRects[0][g] = SkinRect{10, 200, 200, 0, 0};
    skin.ComboGraphBgClip = 11;
    skin.ComboGraphClip = 12;
    skin.NoMissClip = 13;
    skin.MaxComboClip = 14;
    skin.PressureClip = 15;
    std::vector<uint32_t> digits;
    for (int g = 0; g < 14; ++g) digits.push_back(GlyphColour(g));
    skin.SkinSurfaces[2] = BlockSheet(10, 16, digits);
    NumberFont& f = skin.NumberFonts[3];
    f.Surface = 2;
    f.Width = 10;
    f.Height = 16;
    for (int g = 0; g < 14; ++g) f.Glyphs[static_cast<size_t>(g)] = Rect{g * 10, 0, g * 10 + 10, 16};
    skin.ComboFont = 3;
    play.PlayPosition = 20;  // off the beat and off the bar line: no pulse
  }
  void Judged(int grade, int32_t ago, int combo = 0) {
    play.LastGrade[0] = grade;
    play.LastJudgeTime[0] = static_cast<int32_t>(timeGetTime()) - ago;
    play.Combo[0] = combo;
    play.MaxCombo[0] = std::max(play.MaxCombo[0], combo);
    std::string d = std::to_string(combo);
    play.ComboDigitCount[0] = combo == 0 ? -1 : static_cast<int16_t>(d.size() - 1);
    for (size_t i = 0; i < d.size() && i < 5; ++i) play.ComboDigits[0][i] = static_cast<int16_t>(d[i] - '0');
  }
  // Height of the first combo digit (its column at x 305).
  int DigitHeight() {
    int h = 0;
    for (int y = 0; y < 480; ++y)
      for (int g = 1; g <= 10; ++g)
        if (Px(305, y) == GlyphColour(g)) ++h;
    return h;
  }
};

TEST_F(Judge, GrowsInItsLastTenthOfASecond) {
  Judged(4, 950);
  DrawJudge(0, true);
  EXPECT_EQ(BoxOf(kSprite), (Rect{200, 192, 300, 228}));  // 16 taller, 8 above and 8 below
  ClearBack();
  Judged(4, 1001);
  DrawJudge(0, true);
  EXPECT_EQ(BoxOf(kSprite), Rect{});
  EXPECT_EQ(play.LastGrade[0], -1);
}

TEST_F(Judge, OnlyPerfectDrawsOnTheOffPhase) {
  struct {
    int grade;
    bool blink;
    bool drawn;
  } cases[] = {{4, false, true}, {4, true, true}, {3, false, false}, {3, true, true},
               {0, false, false}, {-1, true, false}};
  for (auto& c : cases) {
    ClearBack();
    Judged(c.grade, 500);
    DrawJudge(0, c.blink);
    EXPECT_EQ(BoxOf(kSprite) == Rect{}, !c.drawn) << c.grade << " " << c.blink;
  }
}

TEST_F(Judge, PopsOnTheHitAndPulsesOnTheBeat) {
  Judged(3, 0);
  DrawJudge(0, true);
  EXPECT_EQ(BoxOf(kSprite), (Rect{180, 200, 300, 220}));  // 20 pixels to the left at the hit
  ClearBack();
  play.PlayPosition = 2 * 192 + 2;  // two units after a bar line, also on a beat
  Judged(3, 500);
  DrawJudge(0, true);
  // Beat pulse 12 - 1.5 * 2 = 9 (4 above, 4 below), bar line stretch 2 left and 4 right.
  EXPECT_EQ(BoxOf(kSprite), (Rect{198, 196, 304, 224}));
  ClearBack();
  settings.DontStretch = true;
  Judged(3, 0);
  DrawJudge(0, true);
  EXPECT_EQ(BoxOf(kSprite), (Rect{200, 200, 300, 220}));
}

TEST_F(Judge, ComboDigitsPopTwiceAsHighOnATenth) {
  Judged(4, 0, 10);
  DrawJudge(0, true);
  int ten = DigitHeight();
  ClearBack();
  Judged(4, 0, 11);
  DrawJudge(0, true);
  int eleven = DigitHeight();
  EXPECT_EQ(ten, 16 + 40);
  EXPECT_EQ(eleven, 16 + 20);
  // The digits stand right of the sprite, one after the other ("11").
  EXPECT_EQ(BoxOf(GlyphColour(2)).left, 300);
  EXPECT_EQ(BoxOf(GlyphColour(2)).right, 320);
  ClearBack();
  settings.DontStretch = true;
  Judged(4, 0, 10);
  DrawJudge(0, true);
  EXPECT_EQ(DigitHeight(), 16);
}

TEST_F(Judge, StatusSprites) {
  // Full combo without a BAD or POOR, at (right + sqrt(s), under the sprite).
  Judged(4, 19, 5);
  DrawJudge(0, true);
  EXPECT_EQ(BoxOf(kNoMiss), (Rect{309, 220, 349, 226}));
  ClearBack();
  play.JudgeCounts[0][4] = 1;
  Judged(4, 500, 5);
  DrawJudge(0, true);
  EXPECT_EQ(BoxOf(kMax), (Rect{300, 220, 340, 226}));
  // Combo below the max: the bar cut to combo / max of its width.
  ClearBack();
  play.MaxCombo[0] = 20;
  Judged(4, 500, 5);
  DrawJudge(0, true);
  EXPECT_EQ(BoxOf(kBar), (Rect{300, 220, 315, 224}));
  EXPECT_EQ(BoxOf(kBg), (Rect{315, 220, 360, 224}));
  ClearBack();
  options.SuddenDeath = true;
  DrawJudge(0, true);
  EXPECT_EQ(BoxOf(kPressure), (Rect{300, 220, 340, 226}));
  // No status on the off phase; the PERFECT still shows.
  ClearBack();
  DrawJudge(0, false);
  EXPECT_EQ(BoxOf(kPressure), Rect{});
  EXPECT_NE(BoxOf(kSprite), Rect{});
}

TEST_F(Judge, BrokenComboFloatsUp) {
  RndSetHook([] { return 0.0; });
  play.ComboBreakShown = true;
  play.ComboBreakTime = static_cast<int32_t>(timeGetTime()) - 200;
  play.ComboBreakCount = 7;
  Judged(0, 500);
  DrawJudge(0, true);
  EXPECT_EQ(BoxOf(GlyphColour(8)), (Rect{305, 180, 315, 196}));  // 20 pixels up after 200 ms
  play.ComboBreakTime = static_cast<int32_t>(timeGetTime()) - 1001;
  DrawJudge(0, true);
  EXPECT_FALSE(play.ComboBreakShown);
}

TEST_F(Judge, UndefinedSkinDrawsNothingAndNeverCrashes) {
  skin = SkinTables{};
  for (int g = -1; g <= 4; ++g)
    for (int32_t ago : {0, 50, 950}) {
      Judged(g, ago, 123);
      play.ComboBreakShown = play.ComboMilestoneShown = true;
      DrawJudge(0, true);
      DrawJudge(1, true);
      DrawJudge(7, true);
    }
  play.ComboDigitCount[0] = 9;  // out of range
  play.LastGrade[0] = 4;
  DrawJudge(0, true);
  EXPECT_EQ(Drawn(), Rect{});
}

}  // namespace

namespace {

// A skin of hostile lines read for real, then drawn from: nothing may reach
// outside a table, a picture or the back buffer.
TEST_F(ScreenTest, HostileSkinDrawsWhatItCan) {
  std::string dir = test::MakeTempDir("hostile");
  AppPath = dir;
  LoadSkinPicture = [](const std::string&) { return BlockSheet(16, 16, {kPicture}); };
  std::string text =
      "#FILE01 a.bmp\n#FILE02 a.bmp\n#SYSFONT -100000,2000000000,255,255\n"
      "#CLIP01 2,-2000000000,2000000000,2147483647,2147483647,0,1e300,300,1e300\n"
      "#CLIP02 2,0,0,0,0,0,0,1,0\n#CLIP03 2,0,0,8,8,2,-9,5,-0.0001\n#CLIP04 2,0,0,8,8,0,0,-7,10\n"
      "#NUM00 2,2000000000,0,2147483647,-5,1e300,255\n#NUM01 2,0,0,0,0,0,0\n#COMBOFONT 0\n"
      "#JUDGE_PERFECT_1P 01,32767,-32768\n#JUDGE_GREAT_1P 02,0,0\n#JUDGE_GOOD_1P 03,630,470\n"
      "#ST_NOMISS 04\n#ST_MAXCOMBO 01\n#ST_COMBOGRAPH 02\n#ST_COMBOGRAPHBG 03\n#BGA_1P 0,0,-5,70000\n"
      // Between them, one sound clip for the BAD sprite.
      "#CLIP05 2,0,0,8,8,0,0,1,0\n#JUDGE_BAD_1P 05,100,100\n";
  loadSkin(test::WriteFile(dir + "/h.brd", text));
  LoadSkinPicture = LoadSkinPictureFile;
  ASSERT_EQ(skin.ClipCount, 3);  // the clip with a negative frame count was skipped
  for (int32_t ms : {-100000, 0, 12345, 2000000000}) {
    play.PlayTimeMs = ms;
    play.PlayPosition = ms / 3.0;
    AnimateClips();
    for (int f = 0; f < 3; ++f) DrawNumber(skin.NumberFonts[static_cast<size_t>(f)], ms, -ms, "-98:76.5", 9);
    DrawSysText(0, 0, "Hello, world!", 1e30f);
    DrawSysText(-2000000000, 2000000000, std::string(300, 'W'), -3);
    for (int g = 0; g < 5; ++g) {
      play.LastGrade[0] = g;
      play.LastJudgeTime[0] = static_cast<int32_t>(timeGetTime()) - 50;
      play.Combo[0] = 3;
      play.MaxCombo[0] = g == 2 ? 0 : 9;
      play.ComboDigitCount[0] = 0;
      play.ComboDigits[0][0] = 3;
      play.ComboBreakShown = play.ComboMilestoneShown = true;
      DrawJudge(0, true);
    }
  }
  // What the sound lines describe is drawn: the BAD sprite at its place.
  // (It grows and pops by up to 20 pixels around its 8 x 8 at 100, 100.)
  const Rect bad = BoxOf(kPicture);
  EXPECT_LE(bad.left, 100);
  EXPECT_LE(bad.top, 100);
  EXPECT_GE(bad.right, 108);
  EXPECT_GE(bad.bottom, 108);
  EXPECT_GE(bad.left, 80);
  EXPECT_GE(bad.top, 80);
  EXPECT_LE(bad.right, 130);
  EXPECT_LE(bad.bottom, 130);
}

}  // namespace
