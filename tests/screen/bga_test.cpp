// The background animation: composition of base and layer pictures, the
// stretch to the skin's area, the POOR picture, the letterboxed stage
// picture, the course preloads and the stage picture loader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bg_pictures.h"
#include "tests/media/bmp_test.h"
#include "tests/screen/field_fixture.h"

using namespace kvt;
using namespace kvt::test;

namespace {

constexpr uint32_t kBase = 0x2060A0, kLayer = 0xC0A020, kPoor = 0xA02020, kStage = 0x30A050;

std::string SolidBmp(int w, int h, uint32_t c) {
  BmpSpec b;
  b.width = w;
  b.height = h;
  b.pixels = Rows24(std::vector<std::vector<uint32_t>>(static_cast<size_t>(h), std::vector<uint32_t>(static_cast<size_t>(w), c)));
  return MakeBmp(b);
}

class Bga : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    UseArea(192, 128, 256, 256);
    settings.NoBGA = false;
    settings.RealtimeStretch = false;
    settings.BMPLoadmode = 0;
    options.CourseMode = false;
    play.BgaBaseId = play.BgaLayerId = -1;
    play.PoorBgaShown = false;
    bga.StagePicture.reset();
    for (auto& s : bgpictures.BmpSurface) s.reset();
    for (auto& p : bgpictures.BmpLoadedPath) p.clear();
    Picture(1, BlockSheet(128, 64, {kBase}));
    // A layer: black (transparent) but for a 16 x 16 square at its top left.
    std::vector<uint32_t> px(256 * 256, 0);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) px[static_cast<size_t>(y) * 256 + x] = kLayer;
    Picture(2, Surface::FromXRGB(256, 256, px.data(), 32));
    dir_ = MakeTempDir("bga");
  }
  void TearDown() override {
    for (auto& s : bgpictures.BmpSurface) s.reset();
    bga = BgaState{};
    chart.CourseBmpPath.clear();
    chart.CourseBmpLoaded.clear();
    options.CourseMode = false;
    FieldTest::TearDown();
  }
  static void UseArea(int32_t x, int32_t y, int32_t w, int32_t h) {
    skin.BgaArea = SkinArea{x, y, w, h};
    display.BgaSurface = CreateOffscreenSurface(w, h);
    display.BgaRect = Rect{0, 0, w, h};
    display.BgaSurface->BltColorFill(nullptr, 0);
  }
  static void Picture(int id, SurfacePtr s) {
    bgpictures.BmpRect[static_cast<size_t>(id)] = Rect{0, 0, s->Width(), s->Height()};
    s->SetColorKey(0, 0);
    bgpictures.BmpSurface[static_cast<size_t>(id)] = std::move(s);
  }
  static void Frame() {
    ClearBack();
    DrawBGA();
  }
  std::string dir_;
};

TEST_F(Bga, BaseCentredLayerKeyedOneToOne) {
  play.BgaBaseId = 1;
  play.BgaLayerId = 2;
  play.BgaDirty = true;
  Frame();
  EXPECT_FALSE(play.BgaDirty);
  EXPECT_EQ(BoxOf(kBase), (Rect{192 + 64, 128, 192 + 192, 128 + 64}));
  EXPECT_EQ(BoxOf(kLayer), (Rect{192, 128, 192 + 16, 128 + 16}));
  EXPECT_EQ(Px(192 + 100, 128 + 100), 0u);  // the rest of the area is black
  // The frame is reused until something marks it dirty.
  bgpictures.BmpSurface[1]->BltColorFill(nullptr, bgpictures.BmpSurface[1]->MapRGB(0x00FF00));
  Frame();
  EXPECT_EQ(Px(192 + 100, 130), kBase);
}

TEST_F(Bga, OtherAreasAreStretchedOnceOrAtEveryFrame) {
  for (bool realtime : {false, true}) {
    settings.RealtimeStretch = realtime;
    UseArea(100, 50, 320, 240);
    play.BgaBaseId = 1;
    play.BgaDirty = true;
    Frame();
    // 64..192 of the composition's 256 columns, 64 of its rows: x 1.25, y 0.9375.
    EXPECT_EQ(BoxOf(kBase), (Rect{100 + 80, 50, 100 + 240, 50 + 60})) << realtime;
  }
  // A smaller area too, although the composition does not fit into it.
  settings.RealtimeStretch = false;
  UseArea(10, 10, 128, 128);
  play.BgaDirty = true;
  Frame();
  EXPECT_EQ(BoxOf(kBase), (Rect{10 + 32, 10, 10 + 96, 10 + 32}));
}

TEST_F(Bga, AWidePictureIsCutAtTheCompositionEdge) {
  Picture(3, BlockSheet(300, 20, {kBase}));
  play.BgaBaseId = 3;
  play.BgaDirty = true;
  Frame();
  EXPECT_EQ(BoxOf(kBase), (Rect{192, 128, 192 + 256, 128 + 20}));
}

TEST_F(Bga, PoorPictureForAMeasureAfterABadOrPoor) {
  play.BgaBaseId = 1;
  play.BgaDirty = true;
  play.PoorBgaId = 9;
  Picture(9, BlockSheet(100, 80, {kPoor}));  // smaller than the area: shown at its top left
  play.PoorBgaShown = true;
  play.PoorBgaPos = 1000;
  play.PlayPosition = 1100;
  Frame();
  EXPECT_EQ(BoxOf(kPoor), (Rect{192, 128, 292, 208}));
  EXPECT_EQ(BoxOf(kBase), Rect{});
  play.PlayPosition = 1193;  // past one measure: this frame still shows it
  Frame();
  EXPECT_NE(BoxOf(kPoor).right, 0);
  EXPECT_FALSE(play.PoorBgaShown);
  EXPECT_TRUE(play.BgaDirty);
  Frame();
  EXPECT_EQ(BoxOf(kPoor), Rect{});
  EXPECT_NE(BoxOf(kBase).right, 0);

  // In a stretched area the POOR picture is centred and stretched.
  UseArea(100, 50, 320, 240);
  play.PoorBgaShown = true;
  play.PlayPosition = 1100;
  Frame();
  EXPECT_EQ(BoxOf(kPoor), (Rect{100 + 97, 50, 100 + 222, 50 + 75}));  // 78..178 of 256, x 1.25
}

TEST_F(Bga, StagePictureLetterboxedBeforeTheFirstPicture) {
  bga.StagePicture = BlockSheet(640, 480, {kStage});
  bga.StageRect = Rect{0, 0, 640, 480};
  play.BgaDirty = true;
  Frame();
  EXPECT_EQ(BoxOf(kStage), (Rect{192, 128 + 32, 192 + 256, 128 + 224}));
  settings.NoBGA = true;
  play.BgaDirty = true;
  Frame();
  EXPECT_EQ(BoxOf(kStage), Rect{});
}

TEST_F(Bga, StagePictureLoader) {
  const std::string big = WriteFile(dir_ + "/big.bmp", SolidBmp(700, 500, kStage));
  ASSERT_TRUE(LoadStageImage(big));
  ASSERT_TRUE(bga.StagePicture);
  EXPECT_EQ(bga.StagePicture->Width(), 640);
  EXPECT_EQ(bga.StagePicture->GetPixelRGB(639, 479), kStage);
  const std::string small = WriteFile(dir_ + "/small.bmp", SolidBmp(100, 50, kStage));
  ASSERT_TRUE(LoadStageImage(small));
  EXPECT_EQ(bga.StagePicture->GetPixelRGB(99, 49), kStage);
  EXPECT_EQ(bga.StagePicture->GetPixelRGB(100, 49), 0u);
  EXPECT_EQ(bga.StagePicture->GetPixelRGB(99, 50), 0u);
  EXPECT_FALSE(LoadStageImage(dir_ + "/missing.bmp"));
  EXPECT_FALSE(bga.StagePicture);
  WriteFile(dir_ + "/broken.bmp", "BM not a picture");
  EXPECT_FALSE(LoadStageImage(dir_ + "/broken.bmp"));
  EXPECT_FALSE(bga.StagePicture);
}

TEST_F(Bga, CourseStagesUseTheirPreloadsOrLoadOnFirstUse) {
  options.CourseMode = true;
  chart.CourseBmpPath.assign(MAX_COURSE_STAGES, {});
  chart.CourseBmpLoaded.assign(MAX_COURSE_STAGES, {});
  chart.CourseBmpPath[1][4] = WriteFile(dir_ + "/s1.bmp", SolidBmp(64, 64, kLayer));
  chart.CourseBmpPath[2][4] = WriteFile(dir_ + "/s2.bmp", SolidBmp(32, 32, kPoor));
  LoadCourseBGA(1, 4);
  ASSERT_TRUE(bga.CourseBmpSurface[1][4]);
  LoadCourseBGA(-1, 4);  // out of range: nothing
  LoadCourseBGA(1, 256);

  // Stage 1 takes the preloaded surface as it is.
  chart.CourseStage = 1;
  chart.BmpLoaded.fill(0);
  bgpictures.BmpSurface[4].reset();
  play.BgaBaseId = 4;
  play.BgaDirty = true;
  Frame();
  EXPECT_EQ(bgpictures.BmpSurface[4], bga.CourseBmpSurface[1][4]);
  EXPECT_EQ(chart.BmpLoaded[4], 255);
  EXPECT_EQ(BoxOf(kLayer), (Rect{192 + 96, 128, 192 + 160, 128 + 64}));

  // Stage 2 was not preloaded: loaded now and marked for its stage.
  chart.CourseStage = 2;
  chart.BmpLoaded.fill(0);
  play.BgaDirty = true;
  Frame();
  EXPECT_TRUE(chart.CourseBmpLoaded[2][4]);
  EXPECT_EQ(BoxOf(kPoor), (Rect{192 + 112, 128, 192 + 144, 128 + 32}));
}

}  // namespace
