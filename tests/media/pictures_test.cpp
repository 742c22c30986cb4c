/*
 * Checks picture loading through LoadBitmapAuto, LoadSS and ReleaseSS on a fake display whose
 * depth is the test parameter. The fixture opens that display in SetUp; TearDown closes it and
 * resets the shared display and picture state, so that nothing is carried over to the next test.
 * Most tests write small BMP or PNG files into a temporary folder, load them, and judge the result
 * by pixels read back, by colour keys and by lines in the debug log. The last test works on the
 * generated pictures under the program's own AppPath instead and skips itself when they are
 * absent.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include "engine/common/settings.h"
#include "engine/common/app_path.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "media/display.h"
#include "media/pictures.h"
#include "tests/media/bmp_test.h"
#include "tests/media/fake_display.h"
#include "tests/support/fixtures.h"

using namespace kvt;

namespace {

// A w x h 24-bit bitmap of one colour with a black top-left pixel.
std::string solidBmp(int w, int h, uint32_t rgb) {
  std::vector<std::vector<uint32_t>> rows(static_cast<size_t>(h), std::vector<uint32_t>(static_cast<size_t>(w), rgb));
  // Black is the colour that loaded pictures treat as transparent, so this one pixel lets a test
  // tell a keyed copy from an opaque one. It needs w and h of at least 1.
  rows[0][0] = 0;
  test::BmpSpec s;
  s.width = w;
  s.height = h;
  s.pixels = test::Rows24(rows);
  return test::MakeBmp(s);
}

// Returns the path it was given, so that a call can sit inside ReadFile. SDL_FillRect takes a raw
// pixel value; rgb can be passed as it is because RGB888 stores a pixel as 0xRRGGBB.
std::string savePng(const std::string& path, int w, int h, uint32_t rgb) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  SDL_FillRect(s, nullptr, rgb);
  IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  return path;
}

class PicturesTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    settings = Settings{};
    settings.Windowed = true;
    dir = test::MakeTempDir("pictures");
    logPath = dir + "/debug.txt";
    SetDebugLogPath(logPath);
    // Has to come before InitDD, so that the display InitDD opens is the fake one with the depth
    // under test.
    test::UseFakeDisplay(GetParam());
    InitDD();
  }
  void TearDown() override {
    TermDD();
    // Fresh states drop the surfaces that the tests left in these globals; the next SetUp does not
    // clear them itself.
    display = DisplayState{};
    pictures = PictureState{};
    SetDisplayFactory(nullptr);
  }
  std::string dir, logPath;
};

}  // namespace

TEST_P(PicturesTest, TheExtensionPicksTheLoader) {
  std::string bmp = solidBmp(5, 4, 0x00FF00);
  struct Case {
    const char* name;
    std::string bytes;
    const char* logLine;
    bool loads;
  };
  std::string png = test::ReadFile(savePng(dir + "/p.png", 7, 3, 0x0000FF));
  const Case cases[] = {
      {"a.bmp", bmp, "[LoadBitmap] : ", true},
      {"b.BMP", bmp, "[LoadBitmap] : ", true},
      {"c.rle", bmp, "[LoadBitmap] : ", true},
      {"d.jpg", bmp, "[LoadExBitmap] : ", true},  // the picture box goes by content
      {"noext", png, "[LoadExBitmap] : ", true},
      {"e.png", png, "[LoadExBitmap] : ", true},
      {"f.bmp", png, "[LoadBitmap] : ", false},  // the bitmap loader reads bitmaps only
      {"missing.bmp", "", "[LoadBitmap] : ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir + "/" + c.name;
    if (!c.bytes.empty()) test::WriteFile(path, c.bytes);
    // Starts the log anew, so the line looked for below can come from this load alone.
    std::remove(logPath.c_str());
    SurfacePtr s;
    // No case has a side of 99, so the checks can tell a rectangle the load filled in from one it
    // left alone. Left and top must survive in both cases.
    Rect size{3, 4, 99, 99};
    LoadBitmapAuto(path, s, size);
    // The line names the loader and the full path, and it is expected for failed loads too, so it
    // shows which loader was chosen even when no surface comes back.
    EXPECT_NE(test::ReadFile(logPath).find(std::string(c.logLine) + path), std::string::npos);
    EXPECT_EQ(s != nullptr, c.loads);
    EXPECT_EQ(size.left, 3);
    EXPECT_EQ(size.top, 4);
    if (!c.loads) {
      EXPECT_EQ(size.right, 99);  // left as it was
      continue;
    }
    EXPECT_EQ(s->BitsPerPixel(), GetParam() == 24 ? 32 : GetParam());
    EXPECT_EQ(size.right, s->Width());
    EXPECT_EQ(size.bottom, s->Height());
    // Black is transparent on every loaded picture.
    SurfacePtr dst = Surface::Create(s->Width(), s->Height(), s->BitsPerPixel());
    // White underneath shows what the keyed copy skipped: the black corner stays 0xFFFFFF while
    // its green neighbour is drawn over.
    dst->BltColorFill(nullptr, dst->MapRGB(0xFFFFFF));
    dst->BltFast(0, 0, s, nullptr, DDBLTFAST_SRCCOLORKEY);
    if (c.bytes == bmp) {
      EXPECT_EQ(dst->GetPixelRGB(0, 0), 0xFFFFFFu);
      EXPECT_EQ(dst->GetPixelRGB(1, 0), 0x00FF00u);
    }
  }
}

TEST_P(PicturesTest, SelectScreenPicturesLoadReleaseAndTurnGrey) {
  // LoadSS looks for _kvtfiles below this global. TearDown leaves it alone, so the test saves it
  // here and puts it back at its end.
  std::string saved = AppPath;
  AppPath = dir;
  test::WriteFile(dir + "/_kvtfiles/ssbg.bmp", solidBmp(640, 480, 0xFF0000));
  test::WriteFile(dir + "/_kvtfiles/ssobj.bmp", solidBmp(256, 200, 0x00FF00));
  test::WriteFile(dir + "/_kvtfiles/ssnostg.bmp", solidBmp(384, 288, 0x0000FF));
  test::WriteFile(dir + "/_kvtfiles/resobj.bmp", solidBmp(640, 480, 0xFFFFFF));
  LoadSS();
  PictureState& p = pictures;
  ASSERT_TRUE(p.SSBackSurface && p.SSBackGreySurface && p.SSObjSurface && p.SSNoStageSurface && p.ResObjSurface);
  EXPECT_EQ(p.SSBackSurface->GetPixelRGB(5, 5), p.SSBackSurface->UnmapRGB(p.SSBackSurface->MapRGB(0xFF0000)));
  uint32_t grey = p.SSBackGreySurface->GetPixelRGB(5, 5);
  // Pure red becomes a third of its value in each channel: 255 / 3 = 85 = 0x55. Mapping and
  // unmapping the expected colour rounds it just as the surface's depth does, so the check holds
  // at 16 bits too.
  EXPECT_EQ(grey, p.SSBackGreySurface->UnmapRGB(p.SSBackGreySurface->MapRGB(0x555555)));
  // Keys: the sprite sheets keep black out, the backgrounds are opaque.
  EXPECT_TRUE(p.SSObjSurface->HasColorKey());
  EXPECT_TRUE(p.SSNoStageSurface->HasColorKey());
  EXPECT_FALSE(p.SSBackSurface->HasColorKey());
  EXPECT_FALSE(p.SSBackGreySurface->HasColorKey());
  EXPECT_FALSE(p.ResObjSurface->HasColorKey());
  std::string log = test::ReadFile(logPath);
  for (const char* line : {"[LoadSS] SongSelect Surface created. VRAM FREE:", "[LoadSS] SSObj Surface created. VRAM FREE:",
                           "[LoadSS] SSNOSTG Surface created. VRAM FREE:", "[LoadSS] Result Surface created. VRAM FREE:"})
    EXPECT_NE(log.find(line), std::string::npos) << line;

  ReleaseSS();
  // ReleaseSS gives up these three but keeps the background and the result picture; the LoadSS
  // that follows has to bring the three back.
  EXPECT_FALSE(p.SSObjSurface || p.SSBackGreySurface || p.SSNoStageSurface);
  EXPECT_TRUE(p.SSBackSurface && p.ResObjSurface);
  LoadSS();
  EXPECT_TRUE(p.SSObjSurface && p.SSBackGreySurface && p.SSNoStageSurface);

  // Missing files leave the surfaces missing and nothing else happens.
  AppPath = dir + "/nowhere";
  // The surfaces from the load before are still there, so this also checks that a failed load
  // drops the old pictures instead of keeping them.
  LoadSS();
  EXPECT_FALSE(p.SSBackSurface || p.SSObjSurface || p.ResObjSurface);
  AppPath = saved;
}

INSTANTIATE_TEST_SUITE_P(Depths, PicturesTest, ::testing::Values(16, 32));

// The pictures the build generates hold every sprite where the select and
// result screens look for it.
TEST_P(PicturesTest, GeneratedPicturesHoldEverySprite) {
  if (!FileExists(AppPath + "/_kvtfiles/ssobj.bmp")) GTEST_SKIP() << "no generated _kvtfiles beside the tests";
  LoadSS();
  PictureState& p = pictures;
  ASSERT_TRUE(p.SSBackSurface && p.SSObjSurface && p.SSNoStageSurface && p.ResObjSurface);
  EXPECT_EQ(p.SSBackSurface->Width(), 640);
  EXPECT_EQ(p.SSBackSurface->Height(), 480);
  EXPECT_EQ(p.ResObjSurface->Width(), 640);
  EXPECT_EQ(p.ResObjSurface->Height(), 480);
  // Entries are left, top, right, bottom, the last two exclusive, so {0, 140, 12, 152} is 12 x 12
  // pixels. The loops below add whole rows or columns of cells; i = 2 in the first gives {0, 58,
  // 70, 77}.
  std::vector<Rect> sprites = {{0, 0, 20, 20}, {0, 140, 12, 152}};
  for (int i = 0; i < 4; i++) sprites.push_back({0, 20 + 19 * i, 70, 39 + 19 * i});
  for (int i = 0; i < 4; i++) sprites.push_back({20 * i, 120, 20 * i + 20, 140});
  for (int i = 0; i < 6; i++) sprites.push_back({100, 62 + 12 * i, 132, 74 + 12 * i});
  // Ten rows of two cells, each 60 x 20. The last, c = 9 and s = 1, is {192, 180, 252, 200}, the
  // lowest edge of all the sprites.
  for (int c = 0; c < 10; c++)
    for (int s = 0; s < 2; s++) sprites.push_back({132 + 60 * s, 20 * c, 192 + 60 * s, 20 * c + 20});
  for (int i = 0; i < 5; i++) sprites.push_back({80, 12 * i, 130, 12 * i + 12});
  for (int g = 1; g <= 10; g++) sprites.push_back({(g - 1) * 9, 100, (g - 1) * 9 + 9, 118});
  SurfacePtr scratch = Surface::Create(256, 256, GetParam());
  for (const Rect& r : sprites) {
    SCOPED_TRACE(std::to_string(r.left) + "," + std::to_string(r.top));
    // Wipes the sprite before, so that every lit pixel counted below comes from this rectangle.
    scratch->BltColorFill(nullptr, 0);
    ASSERT_EQ(scratch->BltFast(0, 0, p.SSObjSurface, &r, DDBLTFAST_SRCCOLORKEY), DD_OK);
    int lit = 0;
    for (int y = 0; y < r.bottom - r.top; y++)
      for (int x = 0; x < r.right - r.left; x++) lit += scratch->GetPixel(x, y) != 0;
    // More than a fifth of the cell must be drawn: a 20 x 20 sprite needs over 80 lit pixels, and
    // a blank cell counts 0.
    EXPECT_GT(lit, (r.right - r.left) * (r.bottom - r.top) / 5);
  }
  // Every noise window the start-up may choose lies inside the noise picture.
  for (Rect r : {Rect{0, 0, 192, 144}, Rect{192, 144, 384, 288}})
    EXPECT_EQ(scratch->BltFast(0, 0, p.SSNoStageSurface, &r, 0), DD_OK);
  // The scrolling tile is the result picture's top-left 160 x 120 and it
  // repeats without a seam.
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 640; x += 13)
      ASSERT_EQ(p.ResObjSurface->GetPixel(x, y), p.ResObjSurface->GetPixel(x % 160, y % 120)) << x << "," << y;
}
