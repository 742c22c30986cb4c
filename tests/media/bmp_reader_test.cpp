#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <random>

#include "media/bmp_reader.h"
#include "media/pictures.h"
#include "platform/picture_file.h"
#include "tests/media/bmp_test.h"
#include "tests/support/fixtures.h"

using namespace kvt;
using kvt::test::BmpSpec;
using kvt::test::MakeBmp;

namespace {

constexpr uint32_t K = 0x000000, R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, Y = 0xFFFF00;
// Top row first.
const std::vector<uint32_t> kPicture = {R, G, B, W, K, Y};
const std::vector<uint32_t> kPalette = {K, R, G, B, W, Y};

std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s += static_cast<char>(b);
  return s;
}

struct Case {
  const char* name;
  BmpSpec spec;
  std::vector<uint32_t> expect;  // 3 x 2, top row first
};

std::vector<Case> cases() {
  std::vector<Case> c;
  {
    BmpSpec s;
    s.pixels = test::Rows24({{R, G, B}, {W, K, Y}});
    c.push_back({"24 bits", s, kPicture});
  }
  {
    BmpSpec s;
    s.height = -2;
    s.pixels = test::Rows24({{R, G, B}, {W, K, Y}}, true);
    c.push_back({"24 bits top-down", s, kPicture});
  }
  {
    BmpSpec s;
    s.bpp = 1;
    s.palette = {K, W};
    // Bottom row W K W = 101, top row K W K = 010; rows padded to 4 bytes.
    s.pixels = bytes({0xA0, 0, 0, 0, 0x40, 0, 0, 0});
    c.push_back({"1 bit", s, {K, W, K, W, K, W}});
  }
  {
    BmpSpec s;
    s.bpp = 4;
    s.palette = kPalette;
    s.pixels = bytes({0x40, 0x50, 0, 0, 0x12, 0x30, 0, 0});
    c.push_back({"4 bits", s, kPicture});
  }
  {
    BmpSpec s;
    s.bpp = 8;
    s.palette = kPalette;
    s.pixels = bytes({4, 0, 5, 0, 1, 2, 3, 0});
    c.push_back({"8 bits", s, kPicture});
  }
  {
    BmpSpec s;
    s.bpp = 8;
    s.infoSize = 12;
    s.palette = kPalette;
    s.pixels = bytes({4, 0, 5, 0, 1, 2, 3, 0});
    c.push_back({"8 bits, core header", s, kPicture});
  }
  {
    BmpSpec s;
    s.bpp = 8;
    s.palette = {K, R};
    // Index 5 lies past the palette: black, not a read past it.
    s.pixels = bytes({1, 5, 1, 0, 1, 1, 1, 0});
    c.push_back({"8 bits, index past the palette", s, {R, R, R, R, K, R}});
  }
  {
    BmpSpec s;
    s.bpp = 16;  // 5-5-5 without masks
    s.pixels = bytes({0xFF, 0x7F, 0, 0, 0xE0, 0x7F, 0, 0, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0});
    c.push_back({"16 bits 5-5-5", s, kPicture});
  }
  {
    BmpSpec s;
    s.bpp = 16;
    s.compression = 3;
    s.masks = {0xF800, 0x07E0, 0x001F};
    s.pixels = bytes({0xFF, 0xFF, 0, 0, 0xE0, 0xFF, 0, 0, 0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0});
    c.push_back({"16 bits 5-6-5 bit fields", s, kPicture});
  }
  {
    BmpSpec s;
    s.bpp = 32;
    std::string p;
    for (uint32_t v : {W, K, Y, R, G, B}) test::put32(p, v | 0xAB000000u);  // the fourth byte is ignored
    s.pixels = p;
    c.push_back({"32 bits", s, kPicture});
  }
  {
    BmpSpec s;
    s.bpp = 32;
    s.compression = 3;
    s.masks = {0x0000FF00, 0x00FF0000, 0xFF000000};  // B G R X order
    std::string p;
    for (uint32_t v : {W, K, Y, R, G, B}) {
      uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
      test::put32(p, (b << 24) | (g << 16) | (r << 8));
    }
    s.pixels = p;
    c.push_back({"32 bits bit fields", s, kPicture});
  }
  {
    BmpSpec s;
    s.bpp = 8;
    s.compression = 1;
    s.palette = kPalette;
    // Bottom row: an absolute run of three (padded), end of line; top row:
    // three runs of one, end of bitmap.
    s.pixels = bytes({0, 3, 4, 0, 5, 0, 0, 0, 1, 1, 1, 2, 1, 3, 0, 1});
    c.push_back({"RLE8", s, kPicture});
  }
  {
    BmpSpec s;
    s.bpp = 8;
    s.compression = 1;
    s.palette = kPalette;
    // A delta of (2, 1) from the start jumps to the top row's last pixel.
    s.pixels = bytes({0, 2, 2, 1, 1, 5, 0, 1});
    c.push_back({"RLE8 delta", s, {K, K, Y, K, K, K}});
  }
  {
    BmpSpec s;
    s.bpp = 4;
    s.compression = 2;
    s.palette = kPalette;
    // Bottom row: a run of three alternating nibbles 4 5 4; top row: an
    // absolute run of three nibbles 1 2 3.
    s.pixels = bytes({3, 0x45, 0, 0, 0, 3, 0x12, 0x30, 0, 1});
    c.push_back({"RLE4", s, {R, G, B, W, Y, W}});
  }
  return c;
}

}  // namespace

TEST(BmpReader, ReadsEveryDepthAndCompression) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    DecodedPicture p;
    std::string err;
    ASSERT_TRUE(DecodeBmp(MakeBmp(c.spec), p, &err)) << err;
    EXPECT_EQ(p.width, 3);
    EXPECT_EQ(p.height, 2);
    EXPECT_EQ(p.xrgb, c.expect);
  }
}

TEST(BmpReader, RefusesWhatIsNoBitmapOrTooLarge) {
  DecodedPicture p;
  EXPECT_FALSE(DecodeBmp("", p));
  EXPECT_FALSE(DecodeBmp("BM", p));
  EXPECT_FALSE(DecodeBmp("\x89PNG\r\n\x1a\n0000000000000000000000000", p));
  BmpSpec huge;
  huge.width = 16384;
  huge.height = 16384;
  huge.pixels = "xxxx";
  EXPECT_FALSE(DecodeBmp(MakeBmp(huge), p));
  BmpSpec zero;
  zero.width = 0;
  EXPECT_FALSE(DecodeBmp(MakeBmp(zero), p));
  BmpSpec rleTopDown;
  rleTopDown.bpp = 8;
  rleTopDown.compression = 1;
  rleTopDown.height = -2;
  rleTopDown.pixels = bytes({0, 1});
  EXPECT_FALSE(DecodeBmp(MakeBmp(rleTopDown), p));
  BmpSpec badDepth;
  badDepth.bpp = 7;
  EXPECT_FALSE(DecodeBmp(MakeBmp(badDepth), p));
  EXPECT_TRUE(p.xrgb.empty());
}

TEST(BmpReader, ShortPixelDataLeavesTheRestBlack) {
  BmpSpec s;
  s.pixels = test::Rows24({{R, G, B}, {W, K, Y}});
  std::string f = MakeBmp(s);
  f.resize(f.size() - 8);  // the top row loses its last pixels
  DecodedPicture p;
  ASSERT_TRUE(DecodeBmp(f, p));
  EXPECT_EQ(p.xrgb, (std::vector<uint32_t>{R, K, K, W, K, Y}));
}

// Truncated, mutated and random files: any answer but a crash or a hang.
TEST(BadPictures, TruncatedAndRandomFilesNeverCrash) {
  std::vector<std::string> seeds;
  for (const Case& c : cases()) seeds.push_back(MakeBmp(c.spec));

  // A PNG and a JPEG made by SDL_image.
  std::string dir = test::MakeTempDir("badpics");
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 12, 32, SDL_PIXELFORMAT_RGB888);
  ASSERT_NE(s, nullptr);
  for (int i = 0; i < 16 * 12; i++) static_cast<uint32_t*>(s->pixels)[i] = static_cast<uint32_t>(i * 0x010203);
  ASSERT_EQ(IMG_SavePNG(s, (dir + "/a.png").c_str()), 0);
  ASSERT_EQ(IMG_SaveJPG(s, (dir + "/a.jpg").c_str(), 90), 0);
  SDL_FreeSurface(s);
  std::string png = test::ReadFile(dir + "/a.png"), jpg = test::ReadFile(dir + "/a.jpg");
  DecodedPicture p;
  ASSERT_TRUE(DecodePictureWithSdlImage(png, p));
  EXPECT_EQ(p.width, 16);
  EXPECT_EQ(p.height, 12);
  EXPECT_EQ(p.xrgb[5], 5u * 0x010203u);
  ASSERT_TRUE(DecodePictureWithSdlImage(jpg, p));
  seeds.push_back(png);
  seeds.push_back(jpg);

  auto tryAll = [&](const std::string& f) {
    DecodedPicture q;
    DecodeBmp(f, q);
    DecodePictureBytes(f, q);
    if (!q.xrgb.empty()) {
      EXPECT_EQ(q.xrgb.size(), static_cast<size_t>(q.width) * static_cast<size_t>(q.height));
    }
  };
  for (const std::string& f : seeds)
    for (size_t n = 0; n <= f.size(); n += (f.size() > 200 ? 7 : 1)) tryAll(f.substr(0, n));

  std::mt19937 gen(4);
  for (int i = 0; i < 400; i++) {
    std::string f = seeds[static_cast<size_t>(i) % seeds.size()];
    for (int k = 0; k < 6; k++) f[gen() % f.size()] = static_cast<char>(gen());
    tryAll(f);
    std::string r(gen() % 300, '\0');
    for (char& ch : r) ch = static_cast<char>(gen());
    if (i % 2 && r.size() >= 2) r[0] = 'B', r[1] = 'M';
    tryAll(r);
  }
  tryAll("");

  // Headers that claim a picture far larger than any surface are refused
  // before anything is decoded.
  std::string bigPng = png;
  bigPng[16] = 0x7F;
  EXPECT_FALSE(DecodePictureWithSdlImage(bigPng, p));
  std::string bigGif = "GIF89a\xff\xff\xff\xff" + std::string(30, '\0');
  EXPECT_FALSE(DecodePictureWithSdlImage(bigGif, p));
}
