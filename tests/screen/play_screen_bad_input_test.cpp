// Play frames drawn from nonsense: skin tables and play state filled with
// random and extreme values (positions far off the screen, empty and
// inverted clips, negative frame counts, ids past every table) and skin
// files of random bytes. Nothing may crash or read outside a table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/play_effects.h"
#include "screen/notes.h"
#include "screen/play_frame.h"
#include "tests/screen/field_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {

// CleanFieldFrame draws a known field before and after the random rounds; if the two frames match,
// nothing the rounds wrote still affects the drawing.
class BadInput : public FieldTest {
 protected:
  // A fixed seed repeats the same values from run to run, so a failing round can be repeated. An
  // added or removed draw shifts the values after it.
  std::mt19937 gen{12345};
  // One draw in three is an extreme value; the others lie from -1000 to 999, so that part of the
  // drawing still falls on or near the screen.
  int32_t Any32() {
    static const int32_t extremes[] = {0, 1, -1, 255, 256, 640, 480, INT32_MAX, INT32_MIN, 32767, -32768};
    if (gen() % 3 == 0) return extremes[gen() % std::size(extremes)];
    // The cast comes before the subtraction, since gen() is unsigned and would wrap instead of
    // going below 0.
    return static_cast<int32_t>(gen() % 2000) - 1000;
  }
  // Cutting to 16 bits makes new values of the extremes: INT32_MAX becomes -1 and INT32_MIN 0.
  int16_t Any16() { return static_cast<int16_t>(Any32()); }
  uint8_t Byte() { return static_cast<uint8_t>(gen()); }
  Rect AnyRect() { return Rect{Any32(), Any32(), Any32(), Any32()}; }
  SkinRect AnySkinRect() { return SkinRect{Byte(), Any16(), Any16(), Any16(), Any16()}; }
  float AnyFloat() {
    static const float extremes[] = {0.0f, -1.0f, 1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN(), 0.5f, 48.0f};
    if (gen() % 3 == 0) return extremes[gen() % std::size(extremes)];
    return static_cast<float>(static_cast<int32_t>(gen() % 2000) - 1000) / 7.0f;
  }

  // The field of the fixture with a few notes and a bar line, drawn from
  // the fixture's own start; the back buffer's pixels.
  std::vector<uint32_t> CleanFieldFrame() {
    // SetUp runs again here to undo what Scramble or a random skin left behind. The comparison
    // rests on that reset: a value it does not restore, but the drawing reads, can show up as a
    // difference.
    FieldTest::SetUp();
    SetObjects({Obj(100, 11), Obj(110, CH_BARLINE), Obj(120, 16)});
    play.PlayPosition = 50;
    play.NextObjIndex = 0;
    DrawPlayScreen();
    std::vector<uint32_t> px;
    px.reserve(640 * 480);
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x) px.push_back(Px(x, y));
    return px;
  }

  void Scramble() {
    // Up to eight slots get a sheet of 1 to 64 pixels a side, fewer if an id repeats. Sheets from
    // earlier rounds are not cleared here, and the surface ids drawn below may name a slot without
    // one.
    for (int k = 0; k < 8; ++k)
      skin.SkinSurfaces[Byte()] = BlockSheet(1 + static_cast<int32_t>(gen() % 64), 1 + static_cast<int32_t>(gen() % 64), {0x123456});
    skin.SkinBackSurface = gen() % 2 ? BlockSheet(100, 100, {0x112233}) : nullptr;
    for (auto& c : skin.ClipSprites) {
      c.Surface = Byte();
      // From -3 to 3, drawn apart from the 0 to 3 rectangles below, so a clip can claim 3 frames
      // and hold none.
      c.FrameCount = static_cast<int16_t>(static_cast<int32_t>(gen() % 7) - 3);
      c.Frames.clear();
      const int n = static_cast<int>(gen() % 4);
      for (int k = 0; k < n; ++k) c.Frames.push_back(AnyRect());
      c.Mode = static_cast<uint8_t>(gen() % 4);
      // NaN, infinity and 0 still get through.
      c.Interval = std::fabs(AnyFloat());  // the reader never makes a negative one
      c.Current = AnyRect();
      c.Width = Any32();
      c.Height = Any32();
    }
    // The count has no tie to the list filled next: it may be negative or far past the end.
    skin.ClipCount = Any16();
    for (auto& id : skin.ClipList) id = Byte();
    for (auto& f : skin.NumberFonts) {
      f.Surface = Byte();
      for (auto& g : f.Glyphs) g = AnyRect();
      f.Width = Any32();
      f.Height = Any32();
      f.Spacing = Byte();
    }
    for (auto& n : skin.NoteSprites) n = NoteSprite{Byte(), Any16(), Any16(), Any16(), Any16(), Byte()};
    skin.LayerCount = Any16();
    for (int i = 0; i < 256; ++i) {
      skin.LayerIds[static_cast<size_t>(i)] = Byte();
      skin.LayerClip[static_cast<size_t>(i)] = Byte();
      skin.LayerX[static_cast<size_t>(i)] = Any32();
      skin.LayerY[static_cast<size_t>(i)] = Any32();
      skin.LayerDoubleOnly[static_cast<size_t>(i)] = gen() % 2;
    }
    for (auto& r : skin.KeyRects) r = AnySkinRect();
    for (SkinRect* r : {&skin.BpmPos, &skin.PlayTimePos, &skin.PlayLengthPos, &skin.ProgressPos, &skin.StagePos, &skin.FpsPos})
      *r = AnySkinRect();
    for (int p = 0; p < 2; ++p) {
      for (auto& r : skin.JudgeCountPos[p]) r = AnySkinRect();
      for (SkinRect* r : {&skin.ScorePos[p], &skin.JPtsPos[p], &skin.MaxComboPos[p], &skin.GaugeNumberPos[p],
                          &skin.GaugeBarRects[p], &skin.GaugeBgRects[p], &skin.ExGaugeBarRects[p], &skin.ExGaugeBgRects[p]})
        *r = AnySkinRect();
      for (auto& r : skin.FanRects[p]) r = AnySkinRect();
      for (auto& side : skin.LineRects[p])
        for (auto& r : side) r = AnySkinRect();
      skin.LineCount[p] = Any16();
      for (auto& k : skin.LineKinds[p]) k = Byte();
      for (auto& r : skin.JudgeSpriteRects[p]) r = AnySkinRect();
      for (auto& r : skin.JudgePosRects[p]) r = AnySkinRect();
      for (auto& r : skin.OptionIcons[p]) r = AnySkinRect();
      for (auto& r : skin.ClassRects[p]) r = AnySkinRect();
      for (auto& r : skin.BlinkRects[p]) r = AnySkinRect();
    }
    skin.GaugeStep = AnyFloat();
    // Clip ids of 32 bits, so unlike the byte ids they can lie outside a table of 256.
    skin.NoMissClip = Any32(), skin.MaxComboClip = Any32(), skin.PressureClip = Any32();
    skin.ComboGraphClip = Any32(), skin.ComboGraphBgClip = Any32();
    skin.ComboFont = Byte();
    for (auto& r : skin.LenRects) r = AnySkinRect();
    for (auto&& d : skin.LenDefined) d = gen() % 2;
    skin.MessageArea = SkinArea{Any32(), Any32(), Any32(), Any32()};
    skin.TitleArea = SkinArea{Any32(), Any32(), Any32(), Any32()};
    for (auto& r : skin.BombRects) r = AnySkinRect();
    for (auto& r : skin.SysFontRects) r = AnyRect();
    skin.SysFontCharW = Byte();
    skin.JudgeLineY = Any16();
    skin.TitleScrollChars = Any32();
    // Width and height stay within 0 to 399 because a surface of that size is made on the next
    // line; 0 is among them.
    skin.BgaArea = SkinArea{Any32(), Any32(), static_cast<int32_t>(gen() % 400), static_cast<int32_t>(gen() % 400)};
    display.BgaSurface = CreateOffscreenSurface(skin.BgaArea.w, skin.BgaArea.h);
    display.BgaRect = Rect{0, 0, skin.BgaArea.w, skin.BgaArea.h};

    std::vector<ObjRec> objs;
    // Halved to leave room for the sums below: at most 59 objects add up to 29 each, 1711 in all,
    // which on top of INT32_MAX itself would overflow.
    int32_t pos = Any32() / 2;
    const int n = static_cast<int>(gen() % 60);
    for (int i = 0; i < n; ++i) {
      pos += static_cast<int32_t>(gen() % 30);
      // Channels run from -2 to 29, taking in numbers with no lane.
      ObjRec o = Obj(pos, static_cast<int32_t>(gen() % 32) - 2, Any32(), AnyFloat());
      o.Judged = gen() % 4 == 0;
      objs.push_back(o);
    }
    SetObjects(objs);
    chart.PlayFields = static_cast<uint8_t>(gen() % 3);
    chart.ChartHeader.Player = static_cast<int32_t>(gen() % 5);
    chart.ChartHeader.Length = Any32();
    chart.PlayLengthMs = Any32();
    chart.CourseStage = Any32();
    chart.TitleScrollText = gen() % 2 ? "Some title / Someone    " : "";
    for (auto& m : chart.MeasureLength) m = gen() % 8 == 0 ? AnyFloat() : 1.0f;
    play.PlayPosition = static_cast<double>(Any32()) + (gen() % 2 ? 0.5 : 0.0);
    play.PlayTimeMs = Any32();
    // Half the time -5 to 64, close around a list of at most 59 objects, where a bound that is off
    // by one shows; otherwise any value.
    play.NextObjIndex = gen() % 2 ? static_cast<int32_t>(gen() % 70) - 5 : Any32();
    play.CurrentMeasure = Any32();
    play.CurrentMeasureStart = Any32();
    play.ScrollBPM = AnyFloat();
    for (size_t l = 0; l < NUM_LANES; ++l) {
      play.LaneNextNote[l] = gen() % 2 ? static_cast<int32_t>(gen() % 70) - 5 : Any32();
      play.LaneLitState[l] = Byte();
      play.LaneHeld[l] = gen() % 2;
      play.LaneBombKind[l] = Byte();
      play.LaneBombTime[l] = Any32();
      playscreen.LaneLightLevel[l] = AnyFloat();
    }
    for (int p = 0; p < 2; ++p) {
      play.Gauge[p] = AnyFloat();
      play.GaugeDisplay[p] = AnyFloat();
      play.JPts[p] = AnyFloat();
      // Counters the judgement adds to stay in a reachable range.
      play.JPtsMax[p] = static_cast<int32_t>(gen() % 1000000) - 100;
      // The product is a double, so even INT32_MAX x 1.5 does not overflow.
      play.ScoreDisplay[p] = Any32() * 1.5;
      play.JPtsDisplay[p] = AnyFloat();
      play.MaxCombo[p] = static_cast<int32_t>(gen() % 100000);
      play.LastGrade[p] = static_cast<int32_t>(gen() % 8) - 2;
      play.LastJudgeTime[p] = Any32();
      play.ComboDigitCount[p] = static_cast<int16_t>(static_cast<int32_t>(gen() % 8) - 2);
      // Digits from -2 to 11 overshoot 0 to 9 at both ends.
      for (auto& d : play.ComboDigits[p]) d = static_cast<int16_t>(static_cast<int32_t>(gen() % 14) - 2);
    }
    const uint8_t states[] = {0, 1, 2, 3, 21, 200, 201, 99};
    play.TransitionState = states[gen() % std::size(states)];
    play.TransitionStart = Any32();
    play.PoorBgaShown = gen() % 2;
    play.PoorBgaId = Any32();
    play.PoorBgaPos = Any32();
    play.BgaBaseId = gen() % 2 ? -1 : Any32();
    play.BgaLayerId = gen() % 2 ? -1 : Any32();
    play.BgaDirty = gen() % 2;
    for (auto& d : effects.TileDrop) d = Any16();
    for (auto& r : effects.TileRects) r = AnyRect();
    present.FrameRate = AnyFloat();
    options.SplitMode = gen() % 2;
    settings.Kelv = gen() % 2, settings.Accel = gen() % 2, settings.Hidden = gen() % 2, settings.Sudden = gen() % 2;
    settings.HiSpeed = AnyFloat();
    settings.UserPlay = gen() % 2;
    settings.ScratchSide[0] = gen() % 2, settings.ScratchSide[1] = gen() % 2;
    settings.RealtimeStretch = gen() % 2;
    settings.BMPLoadmode = 0;
  }
};

TEST_F(BadInput, RandomSkinTablesAndPlayStateDrawWithoutHarm) {
  const std::vector<uint32_t> clean = CleanFieldFrame();
  // If the clean frame were blank, the comparison at the end would hold for the wrong reason.
  ASSERT_NE(BoxOf(NoteColour(11)), Rect{}) << "the clean field draws its notes";
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    Scramble();
    // Copied after Scramble, so the comparison is with this round's own objects.
    const std::vector<ObjRec> objects = chart.ObjList;
    DrawPlayScreen();
    CheckMissedNotes();
    // The frame is drawn into the back buffer as it was, and the chart
    // keeps its objects: at most the miss check judged some.
    ASSERT_TRUE(display.BackBuffer);
    ASSERT_EQ(display.BackBuffer->Width(), 640);
    ASSERT_EQ(display.BackBuffer->Height(), 480);
    ASSERT_EQ(chart.ObjList.size(), objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
      ASSERT_EQ(chart.ObjList[i].Position, objects[i].Position) << i;
      ASSERT_EQ(chart.ObjList[i].Channel, objects[i].Channel) << i;
      // Scroll factors are left out: one may be NaN, which does not equal itself.
      ASSERT_EQ(chart.ObjList[i].Value, objects[i].Value) << i;
    }
  }
  // Nothing outside the tables was hit: a clean field afterwards draws the
  // very same frame.
  EXPECT_TRUE(CleanFieldFrame() == clean);
}

// Here the bad values come through the reader, so this test can ask for more than the one above:
// after loadSkin the counts and frame lists must agree with the tables.
TEST_F(BadInput, SkinFilesOfRandomBytesStillLetThePlayDraw) {
  const std::vector<uint32_t> clean = CleanFieldFrame();
  const std::string dir = MakeTempDir("badskin");
  std::mt19937 g(99);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::string bytes;
    // 0 is possible, so an empty file is a case too.
    const int n = static_cast<int>(g() % 3000);
    for (int i = 0; i < n; ++i) {
      // Skin-like lines now and then, so that the reader gets past its keywords.
      if (g() % 40 == 0) {
        static const char* words[] = {"#CLIP", "#NOTE", "#LINE_1P_N", "#LAYER", "#BOMB_PERFECT ", "#JUDGEPOS_1P ",
                                      "#GAUGEPOS_1P ", "#LENGTH1 ", "#SYSFONT ", "#BGA_1P ", "#YPOSITION "};
        bytes += std::string("\r\n") + words[g() % std::size(words)];
      }
      // About a quarter digits, a quarter commas (a third of the other three quarters), the rest
      // arbitrary bytes.
      bytes += static_cast<char>(g() % 4 == 0 ? '0' + g() % 10 : g() % 3 == 0 ? ',' : g());
    }
    const std::string path = WriteFile(dir + "/s" + std::to_string(round) + ".brd", bytes);
    // Whether the file is taken or refused, it must leave the tables within the limits checked
    // next.
    loadSkin(path);
    // What the drawing walks stays inside the tables.
    ASSERT_GE(skin.ClipCount, -1);
    // -1 passes as a count, and 255 is the last index of a 256-entry table such as LayerIds.
    ASSERT_LE(skin.ClipCount, 255);
    ASSERT_GE(skin.LayerCount, -1);
    ASSERT_LE(skin.LayerCount, 255);
    for (int p = 0; p < 2; ++p) {
      ASSERT_GE(skin.LineCount[p], -1);
      ASSERT_LE(skin.LineCount[p], 255);
    }
    for (const ClipSprite& c : skin.ClipSprites)
      if (c.Mode != 0) {
        // Clips of Mode 0 are exempt. For the others the count and the vector are separate fields
        // and must match: a larger count would let a frame index run past the vector.
        ASSERT_GE(c.FrameCount, 1);
        ASSERT_EQ(c.Frames.size(), static_cast<size_t>(c.FrameCount));
      }
    SetObjects({Obj(100, 11), Obj(110, CH_BARLINE), Obj(120, 16)});
    play.PlayPosition = 50;
    play.NextObjIndex = 0;
    DrawPlayScreen();
    ASSERT_EQ(chart.ObjList.size(), 3u);
  }
  // Once a sound skin is in place again, the play draws as it did before.
  EXPECT_TRUE(CleanFieldFrame() == clean);
}

}  // namespace
