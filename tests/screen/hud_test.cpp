// The player HUD: option-icon slots, the gauge level sprite, the gauge bar
// with its flicker and tip, the hard-gauge records and the class sprite.
#include <gtest/gtest.h>

#include "engine/judge.h"
#include "tests/screen/field_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {

// The slots hold icon numbers worked out from the options, and both players get the same ones.
// settings and options are globals and this test has no fixture, so it puts both back itself.
TEST(OptionIndicators, SlotsFromTheOptions) {
  // From the rows: Hidden gives 1, Sudden 2, both 3 and Stealth alone 4, while Stealth with either
  // gives 0. RandomMode is 5 and ExRandomMode 7, Accel 9 and Kelv 10, DEMOMode 15 and ShowRec 16,
  // SuddenDeath 17; 0 is an empty slot.
  struct Case {
    bool hidden, sudden, stealth, random, exRandom, kelv, accel, showRec, demo, suddenDeath;
    int32_t hide, rnd, scroll, autoplay, pressure;
  } cases[] = {
      {false, false, false, false, false, false, false, false, false, false, 0, 0, 0, 0, 0},
      {true, false, false, true, false, false, true, false, true, false, 1, 5, 9, 15, 0},
      {false, true, false, false, true, true, false, true, false, true, 2, 7, 10, 16, 17},
      {true, true, false, true, true, true, true, true, true, false, 3, 5, 10, 16, 0},  // RANDOM, KELV, REPLAY win
      {false, false, true, false, false, false, false, false, false, false, 4, 0, 0, 0, 0},
      {true, false, true, false, false, false, false, false, false, false, 0, 0, 0, 0, 0},  // stealth with another: none
      {false, true, true, false, false, false, false, false, false, false, 0, 0, 0, 0, 0},
  };
  const Settings saved = settings;
  const ReadOptions savedOptions = options;
  for (const Case& c : cases) {
    settings.Hidden = c.hidden, settings.Sudden = c.sudden, settings.Stealth = c.stealth;
    options.RandomMode = c.random, options.ExRandomMode = c.exRandom;
    settings.Kelv = c.kelv, settings.Accel = c.accel, settings.ShowRec = c.showRec, settings.DEMOMode = c.demo;
    options.SuddenDeath = c.suddenDeath;
    SetOptionIndicators();
    for (int p = 0; p < 2; ++p) {
      // EXPECT rather than ASSERT: a mismatch lets the loop run on, so the saved options are still
      // restored below.
      EXPECT_EQ(hud.HideSlot[p], c.hide);
      EXPECT_EQ(hud.RandomSlot[p], c.rnd);
      EXPECT_EQ(hud.ScrollSlot[p], c.scroll);
      EXPECT_EQ(hud.AutoSlot[p], c.autoplay);
      EXPECT_EQ(hud.PressureSlot[p], c.pressure);
    }
  }
  settings = saved;
  options = savedOptions;
}

// Gives each gauge part and sprite its own solid colour, so a pixel read back from the screen
// tells which of them was drawn there.
class Hud : public FieldTest {
 protected:
  static constexpr uint32_t kBar = 0x30C0FF, kBarBg = 0x203040, kHardBar = 0xFF4020, kHardBg = 0x402010;
  static uint32_t LevelColour(int k) { return 0x505000u + static_cast<uint32_t>(k) * 0x10; }
  static uint32_t ClassColour(int k) { return 0x005050u + static_cast<uint32_t>(k) * 0x1000; }
  void SetUp() override {
    FieldTest::SetUp();
    hud = HudState{};
    // Surface 5: gauge bar and background 100 x 6 each, normal and hard;
    // level sprites 10 x 10; class sprites 10 x 10.
    std::vector<uint32_t> px(200 * 40, 0);
    auto fill = [&](int x0, int y0, int w, int h, uint32_t c) {
      for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) px[static_cast<size_t>(y) * 200 + x] = c;
    };
    fill(0, 0, 100, 6, kBar);
    fill(100, 0, 100, 6, kBarBg);
    fill(0, 6, 100, 6, kHardBar);
    fill(100, 6, 100, 6, kHardBg);
    for (int k = 0; k < 4; ++k) fill(10 * k, 20, 10, 10, LevelColour(k));
    for (int k = 0; k < 7; ++k) fill(40 + 10 * k, 20, 10, 10, ClassColour(k));
    skin.SkinSurfaces[5] = Surface::FromXRGB(200, 40, px.data(), 32);
    DefineClip(40, 5, Rect{0, 0, 100, 6});
    DefineClip(41, 5, Rect{100, 0, 200, 6});
    DefineClip(42, 5, Rect{0, 6, 100, 12});
    DefineClip(43, 5, Rect{100, 6, 200, 12});
    for (int k = 0; k < 4; ++k) {
      DefineClip(static_cast<uint8_t>(50 + k), 5, Rect{10 * k, 20, 10 * k + 10, 30});
      // All four levels share one place on screen, so the colour at (305, 305) shows which level
      // was picked.
      skin.FanRects[0][k] = SkinRect{static_cast<uint8_t>(50 + k), 300, 300, 0, 0};
    }
    for (int k = 0; k < 7; ++k) {
      DefineClip(static_cast<uint8_t>(60 + k), 5, Rect{40 + 10 * k, 20, 50 + 10 * k, 30});
      skin.ClassRects[0][k] = SkinRect{static_cast<uint8_t>(60 + k), 400, 300, 0, 0};
    }
    skin.GaugeBgRects[0] = SkinRect{41, 100, 450, 0, 0};
    // W acts as the direction of the fill: 1 runs left to right, 0 right to left.
    skin.GaugeBarRects[0] = SkinRect{40, 100, 450, 1, 0};
    // Ten rows below the normal bar, which is 6 high, so rows 452 and 462 test the two apart.
    skin.ExGaugeBgRects[0] = SkinRect{43, 100, 460, 0, 0};
    skin.ExGaugeBarRects[0] = SkinRect{42, 100, 460, 1, 0};
    skin.GaugeStep = 1;
    play.LastJudgeTime[0] = 100000 - 5000;  // long ago: the slow flicker
  }
  // The columns of row y from x0 on (100 of them) that show colour c.
  static std::vector<int> Columns(int x0, int y, uint32_t c) {
    // Columns are counted from x0 in rising order, so they compare directly with what Range
    // builds.
    std::vector<int> cols;
    for (int x = 0; x < 100; ++x)
      if (Px(x0 + x, y) == c) cols.push_back(x);
    return cols;
  }
  static std::vector<int> Range(int a, int b) {
    std::vector<int> v;
    for (int i = a; i < b; ++i) v.push_back(i);
    return v;
  }
};

// Levels change at 20, 80 and 100; the values just below show that the gauge is not rounded up
// first.
TEST_F(Hud, GaugeLevelSprite) {
  const std::pair<float, int> cases[] = {{0, 0}, {19.99f, 0}, {20, 1}, {79.9f, 1}, {80, 2}, {99.9f, 2}, {100, 3}};
  for (auto [gauge, level] : cases) {
    play.Gauge[0] = gauge;
    // Without the clear, a level left undrawn could pass on the pixel of the case before.
    ClearBack();
    DrawPlayerHud(0);
    EXPECT_EQ(Px(305, 305), LevelColour(level)) << gauge;
  }
}

TEST_F(Hud, GaugeBarFillsFlickersAndKeepsItsTip) {
  RndSetHook([] { return 0.99; });
  play.GaugeDisplay[0] = 50;
  DrawPlayerHud(0);
  // A fill of floor(50 - 16 x 0.99) = 34 pixels, the tip at column 49.
  std::vector<int> want = Range(0, 34);
  want.push_back(49);
  EXPECT_EQ(Columns(100, 452, kBar), want);
  // What the bar leaves free shows the background: columns 34 to 48 and 50 to 99.
  std::vector<int> bg = Range(34, 49), rest = Range(50, 100);
  bg.insert(bg.end(), rest.begin(), rest.end());
  EXPECT_EQ(Columns(100, 452, kBarBg), bg);

  // Right to left: the same from the other end.
  skin.GaugeBarRects[0].W = 0;
  ClearBack();
  DrawPlayerHud(0);
  // Column c becomes 99 - c: 0 to 33 turn into 66 to 99, and the tip at 49 moves to 50, now in
  // front.
  want = Range(66, 100);
  want.insert(want.begin(), 50);
  EXPECT_EQ(Columns(100, 452, kBar), want);

  // Just after a judgement the bar sinks by the time since it, plus up to 2.
  skin.GaugeBarRects[0].W = 1;
  // At 0 the random part drops out and the time part stands alone.
  RndSetHook([] { return 0.0; });
  play.LastJudgeTime[0] = 100000 - 100;
  ClearBack();
  DrawPlayerHud(0);
  want = Range(0, 45);  // 50 - 100 div 20
  want.push_back(49);
  EXPECT_EQ(Columns(100, 452, kBar), want);

  // The hard gauge takes its own records.
  options.HardGauge = true;
  ClearBack();
  DrawPlayerHud(0);
  // The normal bar is absent, and the hard one has the same shape because gauge and times are
  // unchanged.
  EXPECT_EQ(Columns(100, 452, kBar).size(), 0u);
  EXPECT_EQ(Columns(100, 462, kHardBar), want);
  options.HardGauge = false;
}

// The sprite climbs one pixel for every 12 units within a beat of 48: 47 div 12 is 3, and 48
// starts again at 0.
TEST_F(Hud, ClassSpriteRisesWithinEachBeat) {
  DrawPlayerHud(0);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(BoxOf(ClassColour(k)), Rect{}) << "nothing judged: no class";
  play.JPtsMax[0] = 100;
  // 85 of 100 points picks class sprite 2.
  play.JPts[0] = 85;  // A
  for (auto [pos, rise] : {std::pair{0.0, 0}, {11.0, 0}, {12.0, 1}, {47.0, 3}, {48.0, 0}}) {
    play.PlayPosition = pos;
    ClearBack();
    DrawPlayerHud(0);
    EXPECT_EQ(BoxOf(ClassColour(2)), (Rect{400, 300 - rise, 410, 310 - rise})) << pos;
  }
}

}  // namespace
