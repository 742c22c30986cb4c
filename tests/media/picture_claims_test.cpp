// Pictures whose headers claim more than their files hold: refused before
// the decoder runs (it loops for ever on some) and before anything is
// allocated, with a reason; and the decoder's warnings never reach stderr.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "media/bmp_reader.h"
#include "media/pictures.h"
#include "platform/picture_file.h"
#include "tests/media/bmp_test.h"
#include "tests/support/fixtures.h"
#include "tests/support/hostile.h"

using namespace kvt;

namespace {

std::string Saved(const char* ext) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 24, 16, 32, SDL_PIXELFORMAT_RGB888);
  for (int i = 0; i < 24 * 16; i++) static_cast<uint32_t*>(s->pixels)[i] = static_cast<uint32_t>(i * 0x030201);
  std::string path = test::MakeTempDir("claims") + "/a." + ext;
  if (std::string(ext) == "png") IMG_SavePNG(s, path.c_str());
  else IMG_SaveJPG(s, path.c_str(), 90);
  SDL_FreeSurface(s);
  return test::ReadFile(path);
}

// A JPEG of the given size whose frame header is all there is.
std::string JpegHeaderOnly(int w, int h, size_t padTo) {
  std::string j("\xFF\xD8", 2);
  j += std::string("\xFF\xC0\x00\x11\x08", 5);
  j += static_cast<char>(h >> 8);
  j += static_cast<char>(h & 0xFF);
  j += static_cast<char>(w >> 8);
  j += static_cast<char>(w & 0xFF);
  j += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
  j += std::string("\xFF\xFE", 2);  // a comment that pads the file
  size_t n = padTo > j.size() + 4 ? padTo - j.size() - 2 : 2;
  j += static_cast<char>(n >> 8);
  j += static_cast<char>(n & 0xFF);
  j += std::string(n - 2, 'x');
  j += std::string("\xFF\xD9", 2);
  return j;
}

// A GIF whose logical screen is 2x2 but whose first image is w x h.
std::string GifWithImage(int w, int h) {
  std::string g = "GIF89a";
  g += std::string("\x02\x00\x02\x00\x80\x00\x00", 7);
  g += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
  g += std::string("\x2C\x00\x00\x00\x00", 5);
  g += static_cast<char>(w & 0xFF);
  g += static_cast<char>(w >> 8);
  g += static_cast<char>(h & 0xFF);
  g += static_cast<char>(h >> 8);
  g += std::string("\x00\x02\x02\x44\x01\x00\x3B", 7);
  return g;
}

}  // namespace

// Before the check, SDL2_image looped for ever on this file, writing a
// warning to stderr each time round; the child process ends on an alarm
// if it still does, and its stderr must stay empty.
TEST(PictureClaims, PngWhoseChunkRunsPastTheEndIsRefusedAtOnceAndQuietly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string png = test::TruncatedChunkPng();
  ASSERT_EQ(png.size(), 44u);
  EXPECT_EXIT(
      {
        alarm(5);
        DecodedPicture p;
        std::string err;
        const bool ok = DecodePictureWithSdlImage(png, p, &err);
        std::_Exit(!ok && err.rfind("truncated", 0) == 0 ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "^$");
}

TEST(PictureClaims, DecoderWarningsStayOutOfStderr) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A whole PNG with a broken checksum in an ancillary chunk: decoded, but
  // the decoder warns about it.
  std::string png = Saved("png");
  const size_t afterHeader = 33;
  png.insert(afterHeader, test::PngChunk("tEXt", std::string("Comment\0hello", 13)));
  png[afterHeader + 8 + 13] ^= 0x55;  // the tEXt chunk's checksum
  EXPECT_EXIT(
      {
        alarm(5);
        DecodedPicture p;
        DecodePictureWithSdlImage(png, p);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "^$");
}

TEST(PictureClaims, HeadersThatClaimMoreThanTheFileHoldsAreRefusedWithAReason) {
  const std::string png = Saved("png"), jpg = Saved("jpg");
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    const char* reason;  // how the reason starts
  };
  std::string noIdat = test::PngHeader(24, 16) + test::PngChunk("IEND", "");
  std::string pngBomb = test::PngHeader(4096, 4096) + test::PngChunk("IDAT", std::string("\x78\x9c\x03\x00", 4)) +
                        test::PngChunk("IEND", "");
  std::string noEnd = png.substr(0, png.size() - 12);  // every chunk whole, the end chunk cut
  test::BmpSpec bombSpec;
  bombSpec.width = bombSpec.height = 4096;
  bombSpec.pixels = "xyz";
  std::string bmpBomb = test::MakeBmp(bombSpec);
  test::BmpSpec rleSpec;
  rleSpec.width = rleSpec.height = 4096;
  rleSpec.bpp = 8;
  rleSpec.compression = 1;
  rleSpec.palette = {0, 0xFFFFFF};
  rleSpec.pixels = std::string("\x00\x01", 2);
  std::string rleBomb = test::MakeBmp(rleSpec);
  const std::vector<Case> cases = {
      {"whole PNG", png, true, ""},
      {"whole JPEG", jpg, true, ""},
      {"small GIF", GifWithImage(2, 2), true, ""},
      {"44-byte PNG", test::TruncatedChunkPng(), false, "truncated"},
      {"PNG cut inside a chunk", png.substr(0, png.size() - 20), false, "truncated"},
      {"PNG without image data", noIdat, false, "truncated"},
      {"PNG without its end chunk", noEnd, true, ""},
      {"PNG of 4096x4096 in 4 bytes of data", pngBomb, false, "truncated"},
      {"JPEG of 4096x4096 in 300 bytes", JpegHeaderOnly(4096, 4096, 300), false, "truncated"},
      {"JPEG wider than a surface", JpegHeaderOnly(20000, 8, 300), false, "size"},
      {"GIF whose image is 4096x4096", GifWithImage(4096, 4096), false, "truncated"},
      {"57-byte BMP of 4096x4096", bmpBomb, false, "truncated"},
      {"RLE BMP of 4096x4096 in 2 bytes", rleBomb, false, "truncated"},
      {"no picture at all", std::string(300, 'q'), false, "format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedPicture p;
    std::string err;
    EXPECT_EQ(DecodePictureBytes(c.bytes, p, &err), c.ok) << err;
    if (c.ok) {
      EXPECT_GT(p.width, 0);
      EXPECT_EQ(p.xrgb.size(), static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
    } else {
      EXPECT_EQ(err.rfind(c.reason, 0), 0u) << err;
      EXPECT_TRUE(p.xrgb.empty());
    }
  }
  EXPECT_EQ(bmpBomb.size(), 57u);
}
