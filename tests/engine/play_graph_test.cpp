// The play graph on its 300 x 203 surface: the empty graph of the play
// reset, the judgement dots and broken-combo labels, gauge and stage lines,
// and coordinates far off the surface.
#include <cmath>

#include "engine/play_graph.h"
#include "media/display.h"
#include "platform/surface.h"
#include "tests/engine/play_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {

class PlayGraph : public PlayFixture {
 protected:
  void SetUp() override {
    PlayFixture::SetUp();
    display.GraphSurface = Surface::Create(300, 203, 32);
    ASSERT_NE(display.GraphSurface, nullptr);
    display.GraphSurface->BltColorFill(nullptr, 0);
    display.GraphSurface->SetFontTransparency(false);
    display.GraphSurface->SetFontBackColor(RGB(0, 128, 0));
    display.GraphSurface->SetForeColor(RGB(0, 0, 0));
    Font f;
    f.name = "VL Gothic";
    f.size = 8;
    display.GraphSurface->SetFont(f);
  }
  void TearDown() override { display.GraphSurface.reset(); }
  static uint32_t G(int32_t x, int32_t y) { return display.GraphSurface->GetPixelRGB(x, y); }
  // Pixels of one colour (0xRRGGBB) inside a rectangle of the graph.
  static int Count(uint32_t rgb, Rect r = Rect{0, 0, 300, 203}) {
    int n = 0;
    for (int32_t y = r.top; y < r.bottom; y++)
      for (int32_t x = r.left; x < r.right; x++) n += G(x, y) == rgb;
    return n;
  }
  void MakeChart(int n) {
    chart.ObjList.clear();
    for (int i = 0; i < n; i++) {
      ObjRec o;
      o.Channel = 11;
      o.Position = 480 + 48 * i;
      chart.ObjList.push_back(o);
    }
    chart.ObjCount = n;
    chart.TotalNotes[0] = n;
    chart.GaugeUnit[0] = chart.GaugeUnit[1] = 0.5f;
    chart.ScoreUnit[0] = chart.ScoreUnit[1] = 100000.0 / n;
    ResetPlayState();
    play.StageFailed = false;
  }
  bool HitAt(int i, double late) {
    float d = 0;
    play.PlayPosition = chart.ObjList[static_cast<size_t>(i)].Position + late;
    return JudgeNote(i, 0, false, d);
  }
};

TEST_F(PlayGraph, PlayResetDrawsTheEmptyGraphOverTheLastPlay) {
  GraphLine(100, 100, 101, 100, MakeRGB(255, 255, 0));  // a dot of the last play
  MakeChart(4);
  EXPECT_EQ(G(15, 10), 0x200000u);   // the clear band, gauge 80..100
  EXPECT_EQ(G(299, 39), 0x200000u);  // right and bottom edges are the box's own
  EXPECT_EQ(G(15, 50), 0x002000u);   // below it
  EXPECT_EQ(G(299, 199), 0x002000u);
  EXPECT_EQ(G(100, 100), 0x202020u);  // the old dot is gone under the grid line y 100
  EXPECT_EQ(G(101, 101), 0x002000u);
  // Grid: x = 30 i from y 0 to 200, y = 20 i; the end points are left out.
  EXPECT_EQ(G(30, 10), 0x202020u);
  EXPECT_EQ(G(15, 20), 0x202020u);
  EXPECT_EQ(G(0, 0), 0x202020u);
  EXPECT_EQ(G(15, 200), 0x202020u);
  EXPECT_EQ(G(30, 201), 0u);  // below the graph nothing is drawn
  EXPECT_EQ(G(15, 202), 0u);
  // 11 rows of 300 and 10 columns of 200 (x = 300 is off the surface),
  // crossing at 10 x 10 points above y 200.
  EXPECT_EQ(Count(0x202020u), 11 * 300 + 10 * 200 - 10 * 10);
}

TEST_F(PlayGraph, JudgementsDotTheComboInTheirColours) {
  MakeChart(100);
  display.GraphSurface->BltColorFill(nullptr, 0);
  // First note PERFECT: J = 1, combo 1 -> (3, 198), one pixel, yellow.
  ASSERT_TRUE(HitAt(0, 0.5));
  EXPECT_EQ(G(3, 198), 0xFFFF00u);
  EXPECT_EQ(Count(0xFFFF00u), 1);
  // Second note GOOD at 10 units late: J = 2, combo 2 -> (6, 196), blue.
  ASSERT_TRUE(HitAt(1, 10));
  EXPECT_EQ(G(6, 196), 0x0000FFu);
  // Third note BAD at 20 late: combo 0 -> (9, 200) is off the graph's 200
  // rows but still on the surface, magenta.
  ASSERT_TRUE(HitAt(2, 20));
  EXPECT_EQ(G(9, 200), 0xFF00FFu);
  EXPECT_EQ(Count(0xFF00FFu), 1);
}

TEST_F(PlayGraph, ABrokenComboOfTenIsLabelledWhereItBroke) {
  MakeChart(100);
  for (int i = 0; i < 10; i++) ASSERT_TRUE(HitAt(i, 0.2));
  display.GraphSurface->BltColorFill(nullptr, 0);
  int32_t w = 0, h = 0;
  if (!display.GraphSurface->TextExtent("10", &w, &h)) GTEST_SKIP() << "no font for the graph text";
  // The eleventh note missed: J = 11, label at (11*284/100, 190-10*190/100)
  // = (31, 171) on RGB(255, 11*255/100, 0) = (255, 28, 0).
  float d = 0;
  play.PlayPosition = chart.ObjList[10].Position + 48.0;
  JudgeNote(10, MISS_DISTANCE, false, d);
  const Rect label{31, 171, 31 + w, 171 + h};
  const int back = Count(0xFF1C00u, label);
  EXPECT_GT(back, w * h / 3);
  EXPECT_EQ(Count(0xFF1C00u) - back, 0);  // nowhere else
  // A break of 9 writes nothing.
  MakeChart(100);
  for (int i = 0; i < 9; i++) ASSERT_TRUE(HitAt(i, 0.2));
  display.GraphSurface->BltColorFill(nullptr, 0);
  play.PlayPosition = chart.ObjList[9].Position + 48.0;
  JudgeNote(9, MISS_DISTANCE, false, d);
  EXPECT_EQ(Count(0xFF1900u), 0);
  EXPECT_EQ(Count(0xFF00FFu), 1);  // only the dot
}

TEST_F(PlayGraph, LinesAndBoxesFarOffTheSurfaceAreCutAndNeverCrash) {
  GraphLine(-5, 10, 5, 10, MakeRGB(0, 255, 0));
  EXPECT_EQ(Count(0x00FF00u), 5);  // x 0..4
  GraphLine(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, MakeRGB(255, 0, 0));
  GraphLine(1000000000, 5, -1000000000, 5, MakeRGB(255, 0, 0));
  GraphBox(310, 210, -10, 190, MakeRGB(0, 64, 192));  // inverted, partly off
  EXPECT_EQ(G(0, 190), 0x0040C0u);
  EXPECT_EQ(G(299, 202), 0x0040C0u);
  EXPECT_EQ(Count(0x0040C0u), 300 * 13);
  GraphBox(400, 0, 500, 10, MakeRGB(1, 2, 3));
  GraphBox(5, 5, 5, 50, MakeRGB(1, 2, 3));  // empty
  EXPECT_EQ(Count(0x010203u), 0);
  GraphText(INT32_MAX, INT32_MIN, "12", MakeRGB(1, 2, 3));
  EXPECT_EQ(Count(0x010203u), 0);
  // Without a surface every call does nothing.
  display.GraphSurface.reset();
  GraphBox(0, 0, 10, 10, 0);
  GraphLine(0, 0, 10, 10, 0);
  GraphText(0, 0, "x", 0);
}

}  // namespace
