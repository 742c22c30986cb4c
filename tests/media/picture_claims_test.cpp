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

namespace {

// A GIF of palette indices with literal codes only (a clear code before the
// table would grow past the code size), optionally interlaced.
std::string LiteralGif(int w, int h, const std::vector<uint8_t>& idx, bool interlaced) {
  std::string g = "GIF89a";
  auto le16 = [](int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
  g += le16(w) + le16(h) + std::string("\xF1\x00\x00", 3);
  g += std::string("\x00\x00\x00\xFF\x00\x00\x00\xFF\x00\x20\x40\x60", 12);
  g += "\x2C" + le16(0) + le16(0) + le16(w) + le16(h) + (interlaced ? '\x40' : '\0');
  std::vector<int> rows;
  if (interlaced) {
    const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = starts[pass]; y < h; y += steps[pass]) rows.push_back(y);
  } else {
    for (int y = 0; y < h; ++y) rows.push_back(y);
  }
  std::vector<int> codes{4};
  int since = 0;
  for (int y : rows)
    for (int x = 0; x < w; ++x) {
      codes.push_back(idx[static_cast<size_t>(y * w + x)]);
      if (++since == 2) {
        codes.push_back(4);
        since = 0;
      }
    }
  codes.push_back(5);
  std::string data;
  uint32_t acc = 0;
  int n = 0;
  for (int c : codes) {
    acc |= static_cast<uint32_t>(c) << n;
    for (n += 3; n >= 8; n -= 8, acc >>= 8) data.push_back(static_cast<char>(acc & 0xFF));
  }
  if (n > 0) data.push_back(static_cast<char>(acc & 0xFF));
  g += '\x02';
  for (size_t o = 0; o < data.size(); o += 255) {
    const size_t len = std::min<size_t>(255, data.size() - o);
    g += static_cast<char>(len) + data.substr(o, len);
  }
  return g + '\0' + "\x3B";
}

}  // namespace

// GIFs are read by our own decoder (SDL2_image's frees wild pointers on
// some broken files); it gives what SDL2_image gives for sound ones.
TEST(GifReader, ReadsWhatTheLibraryReadsAndSurvivesWhatBrokeIt) {
  const int w = 7, h = 9;
  std::vector<uint8_t> idx(static_cast<size_t>(w * h));
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<uint8_t>((i * 7 + i / 3) % 4);
  const uint32_t palette[4] = {0x000000, 0xFF0000, 0x00FF00, 0x204060};
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "plain");
    const std::string gif = LiteralGif(w, h, idx, interlaced);
    DecodedPicture p;
    std::string err;
    ASSERT_TRUE(DecodePictureWithSdlImage(gif, p, &err)) << err;
    ASSERT_EQ(p.width, w);
    ASSERT_EQ(p.height, h);
    for (size_t i = 0; i < idx.size(); ++i) ASSERT_EQ(p.xrgb[i], palette[idx[i]]) << i;
    // The library agrees.
    SDL_RWops* rw = SDL_RWFromConstMem(gif.data(), static_cast<int>(gif.size()));
    SDL_Surface* s = IMG_LoadGIF_RW(rw);
    SDL_RWclose(rw);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB888, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        EXPECT_EQ(static_cast<const uint32_t*>(c->pixels)[y * (c->pitch / 4) + x] & 0xFFFFFF,
                  p.xrgb[static_cast<size_t>(y * w + x)]);
    SDL_FreeSurface(c);
    SDL_FreeSurface(s);
  }
  // The file a fuzz run found (a bad free inside SDL2_image), and every cut
  // of it and of a sound file: any answer but a crash.
  const std::string found(
      "GIF89a\x07\x00\x05\x00\xf1\x00\x00\x00\x00\x00\xff\x00\x00\x00\xff\x00\xff\xff\xff\x2c\x00\x00\x00\x00\x07"
      "\x00\x05\x00\x00\x02\x1b\x04\x41\xc6\xf3\xbc\xce\xf3\xbc\xae\xeb\x47\x51\x14\xc7\x71\x04\xc7\x71\x04\x41\x30"
      "\x06\x41\x30\x0c\x43\xa1\x80\x3b",
      66);
  for (const std::string& f : {found, LiteralGif(w, h, idx, true)})
    for (size_t n = 0; n <= f.size(); ++n) {
      DecodedPicture q;
      if (DecodePictureBytes(f.substr(0, n), q)) {
        EXPECT_EQ(q.xrgb.size(), static_cast<size_t>(q.width) * q.height);
      }
    }
}
