/*
 * Checks what drawing on a Surface does to its pixels: copies, stretches, fills, colour keys,
 * depth conversion, grey copies, text and lines. Most tests go the same way round: make turns rows
 * of letters into a surface, an operation runs on it, and read turns the result back into letters
 * to compare. The table of blit cases runs at 8, 16 and 32 bits with new surfaces for each case,
 * and also checks the result code, so a refused call must leave the destination as it was. Text
 * depends on the fonts of the machine, so there pixels are only counted.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/surface.h"

using namespace kvt;

namespace {

// Pictures are written as rows of letters; each letter is one colour.
const std::map<char, uint32_t> kColours = {
    {'.', 0x000000}, {'d', 0x808080}, {'A', 0xFF0000}, {'B', 0x00FF00}, {'C', 0x0000FF},
    {'D', 0xFFFFFF}, {'X', 0xFFFF00}, {'M', 0xFF00FF}, {'k', 0x080808},
};

// The width comes from the first row, so all rows of a picture should be equally long. A letter
// that is not in kColours makes at() throw. The depth must be one that Create accepts, since the
// pointer is used unchecked.
SurfacePtr make(const std::vector<std::string>& rows, int bpp) {
  SurfacePtr s = Surface::Create(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()), bpp);
  for (size_t y = 0; y < rows.size(); y++)
    for (size_t x = 0; x < rows[y].size(); x++)
      s->SetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), s->MapRGB(kColours.at(rows[y][x])));
  return s;
}

// The picture back as letters (raw pixels compared in the surface's format).
std::vector<std::string> read(const Surface& s) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < s.Height(); y++) {
    std::string r;
    for (int32_t x = 0; x < s.Width(); x++) {
      // A pixel matching no known colour stays '?', which no expected picture contains, so the
      // comparison fails. If two colours map to one value at a low depth, the map's character
      // order decides which letter is returned.
      char c = '?';
      for (auto& [letter, rgb] : kColours)
        if (s.MapRGB(rgb) == s.GetPixel(x, y)) {
          c = letter;
          break;
        }
      r += c;
    }
    rows.push_back(r);
  }
  return rows;
}

// Each source row holds one black pixel, at different columns, and the destination is grey. That
// way a pixel copied as black, one left out by the key and one never touched can be told apart.
const std::vector<std::string> kSrc = {"AB.", "C.D"};
const std::vector<std::string> kDst = {"dddd", "dddd", "dddd"};

struct BlitCase {
  const char* name;
  std::function<int32_t(Surface& dst, Surface& src)> op;
  int32_t result;
  std::vector<std::string> expect;  // the destination afterwards
};

// Blt and BltFast take rectangles by pointer, and this lets a case write one inline. The eight
// slots are reused in turn, so a pointer holds its value until eight further calls; a single blit
// here needs two at most.
const Rect* R(const Rect& r) {
  static Rect keep[8];
  static int n = 0;
  keep[n & 7] = r;
  return &keep[n++ & 7];
}

// Rectangles are left, top, right, bottom, with the right and bottom edges left out: {1, 0, 3, 1}
// picks the two pixels "B.". Nothing is clipped: a 3-wide source placed at x = 2 would need column
// 4 of a 4-wide surface, so the whole call fails. In the keyed stretch "B." widens to four pixels,
// and the two black ones leave the grey standing.
const std::vector<BlitCase> kBlitCases = {
    {"BltFast copies opaque", [](Surface& d, Surface& s) { return d.BltFast(1, 1, &s, nullptr, DDBLTFAST_WAIT); }, DD_OK,
     {"dddd", "dAB.", "dC.D"}},
    {"BltFast with the key leaves black out",
     [](Surface& d, Surface& s) { return d.BltFast(1, 1, &s, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT); }, DD_OK,
     {"dddd", "dABd", "dCdD"}},
    {"BltFast of a part", [](Surface& d, Surface& s) { return d.BltFast(0, 0, &s, R({1, 0, 3, 1}), 0); }, DD_OK,
     {"B.dd", "dddd", "dddd"}},
    {"BltFast past the right edge draws nothing",
     [](Surface& d, Surface& s) { return d.BltFast(2, 1, &s, nullptr, 0); }, DDERR_INVALIDRECT, kDst},
    {"BltFast past the bottom draws nothing", [](Surface& d, Surface& s) { return d.BltFast(0, 2, &s, nullptr, 0); },
     DDERR_INVALIDRECT, kDst},
    {"BltFast at a negative x draws nothing", [](Surface& d, Surface& s) { return d.BltFast(-1, 0, &s, nullptr, 0); },
     DDERR_INVALIDRECT, kDst},
    {"BltFast of an inverted source", [](Surface& d, Surface& s) { return d.BltFast(0, 0, &s, R({2, 0, 1, 2}), 0); },
     DDERR_INVALIDRECT, kDst},
    {"BltFast of a source partly outside",
     [](Surface& d, Surface& s) { return d.BltFast(0, 0, &s, R({0, 0, 3, 3}), 0); }, DDERR_INVALIDRECT, kDst},
    {"BltFast of an empty source", [](Surface& d, Surface& s) { return d.BltFast(0, 0, &s, R({1, 0, 1, 2}), 0); },
     DDERR_INVALIDRECT, kDst},
    {"Blt stretches twice as wide and high",
     [](Surface& d, Surface& s) { return d.Blt(R({0, 0, 4, 2}), &s, R({0, 0, 2, 1}), DDBLT_WAIT); }, DD_OK,
     {"AABB", "AABB", "dddd"}},
    {"Blt keyed stretch keeps black out",
     [](Surface& d, Surface& s) { return d.Blt(R({0, 0, 4, 1}), &s, R({1, 0, 3, 1}), DDBLT_KEYSRC); }, DD_OK,
     {"BBdd", "dddd", "dddd"}},
    {"Blt without the key flag copies black",
     [](Surface& d, Surface& s) { return d.Blt(R({0, 2, 3, 3}), &s, R({0, 1, 3, 2}), 0); }, DD_OK,
     {"dddd", "dddd", "C.Dd"}},
    {"Blt to an inverted destination",
     [](Surface& d, Surface& s) { return d.Blt(R({3, 0, 1, 1}), &s, nullptr, 0); }, DDERR_INVALIDRECT, kDst},
    {"Blt to a destination partly outside",
     [](Surface& d, Surface& s) { return d.Blt(R({0, 0, 5, 1}), &s, nullptr, 0); }, DDERR_INVALIDRECT, kDst},
    {"Blt from a source partly outside",
     [](Surface& d, Surface& s) { return d.Blt(R({0, 0, 4, 3}), &s, R({-1, 0, 2, 2}), 0); }, DDERR_INVALIDRECT, kDst},
    {"Fill inside", [](Surface& d, Surface& s) { return d.BltColorFill(R({1, 1, 3, 2}), s.MapRGB(0xFFFF00)); }, DD_OK,
     {"dddd", "dXXd", "dddd"}},
    {"Fill partly outside draws nothing",
     [](Surface& d, Surface& s) { return d.BltColorFill(R({3, 0, 5, 1}), s.MapRGB(0xFFFF00)); }, DDERR_INVALIDRECT,
     kDst},
    {"Fill of everything", [](Surface& d, Surface& s) { return d.BltColorFill(nullptr, s.MapRGB(0)); }, DD_OK,
     {"....", "....", "...."}},
};

}  // namespace

class BlitRules : public ::testing::TestWithParam<int> {};

TEST_P(BlitRules, EveryCaseAtThisDepth) {
  for (const BlitCase& c : kBlitCases) {
    SCOPED_TRACE(c.name);
    // The cases draw on their surfaces, so both are made anew for each one and the order of the
    // table doesn't matter.
    SurfacePtr src = make(kSrc, GetParam()), dst = make(kDst, GetParam());
    EXPECT_EQ(c.op(*dst, *src), c.result);
    EXPECT_EQ(read(*dst), c.expect);
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, BlitRules, ::testing::Values(8, 16, 32));

// The parameterised suite registers as Depths/BlitRules, so this plain test can use the same suite
// name.
TEST(BlitRules, SameSurfaceOnBothSides) {
  struct Case {
    const char* name;
    std::vector<std::string> start;
    std::function<int32_t(Surface&)> op;
    std::vector<std::string> expect;
  };
  // An overlapping copy must act as if the whole source had been read first. Moving "ABC" one to
  // the right gives "AABC", while writing pixel by pixel from the left would smear it into "AAAA".
  // In the keyed case the black pixel is skipped, so the C beneath it stays and the row becomes
  // "AACC".
  const std::vector<Case> cases = {
      {"BltFast one to the right", {"ABCD"}, [](Surface& s) { return s.BltFast(1, 0, &s, R({0, 0, 3, 1}), 0); },
       {"AABC"}},
      {"BltFast one to the left", {"ABCD"}, [](Surface& s) { return s.BltFast(0, 0, &s, R({1, 0, 4, 1}), 0); },
       {"BCDD"}},
      {"BltFast one row down", {"AB", "CD", ".."},
       [](Surface& s) { return s.BltFast(0, 1, &s, R({0, 0, 2, 2}), 0); }, {"AB", "AB", "CD"}},
      // The key is judged on the source as it was, not on pixels just written.
      {"keyed BltFast reads the original", {"A.CD"},
       [](Surface& s) { return s.BltFast(1, 0, &s, R({0, 0, 3, 1}), DDBLTFAST_SRCCOLORKEY); }, {"AACC"}},
      {"Blt stretch over itself", {"ABCD"},
       [](Surface& s) { return s.Blt(R({0, 0, 4, 1}), &s, R({0, 0, 2, 1}), 0); }, {"AABB"}},
      {"Blt same size shifted", {"ABCD"}, [](Surface& s) { return s.Blt(R({1, 0, 4, 1}), &s, R({0, 0, 3, 1}), 0); },
       {"AABC"}},
      {"Blt stretch in place of the whole", {"AB..", "CD.."},
       [](Surface& s) { return s.Blt(nullptr, &s, R({0, 0, 2, 2}), 0); }, {"AABB", "CCDD"}},
  };
  for (int bpp : {16, 32})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(bpp));
      SurfacePtr s = make(c.start, bpp);
      EXPECT_EQ(c.op(*s), DD_OK);
      EXPECT_EQ(read(*s), c.expect);
    }
}

// The letter k, 0x080808, tests the range: it lies between 0 and 0x0F0F0F but is not black, even
// at 16 bits, where 8 is the smallest channel value that survives the cut to five bits.
TEST(ColourKeys, KeysAtSixteenAndThirtyTwoBits) {
  struct Case {
    const char* name;
    std::function<void(Surface&)> setKey;
    std::vector<std::string> expect;
  };
  // Source "MA.k" over "dddd".
  const std::vector<Case> cases = {
      {"default key is black", [](Surface&) {}, {"MAdk"}},
      {"magenta key lets black through", [](Surface& s) { s.SetColorKey(0xFF00FF, 0xFF00FF); }, {"dA.k"}},
      {"the high value counts only with the colour-space flag",
       [](Surface& s) { s.SetColorKey(0, 0x0F0F0F, false); }, {"MAdk"}},
      {"a colour-space range keys every near-black",
       [](Surface& s) { s.SetColorKey(0, 0x0F0F0F, true); }, {"MAdd"}},
      {"no key at all", [](Surface& s) { s.ClearColorKey(); }, {"MA.k"}},
  };
  for (int bpp : {16, 32})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(bpp));
      SurfacePtr src = make({"MA.k"}, bpp);
      // The key belongs to the source surface, so it is set there and not on the destination. With
      // the key cleared, a copy that asks for keying still succeeds and copies every pixel.
      c.setKey(*src);
      SurfacePtr dst = make({"dddd"}, bpp);
      EXPECT_EQ(dst->BltFast(0, 0, src, nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
      EXPECT_EQ(read(*dst), c.expect);
      // Blt with its own key flag follows the same key.
      SurfacePtr dst2 = make({"dddd"}, bpp);
      EXPECT_EQ(dst2->Blt(nullptr, src, nullptr, DDBLT_KEYSRC), DD_OK);
      EXPECT_EQ(read(*dst2), c.expect);
    }
}

TEST(Surfaces, CreationAndPixelFormats) {
  EXPECT_EQ(Surface::Create(0, 0, 32), nullptr);
  EXPECT_EQ(Surface::Create(0, 10, 16), nullptr);
  EXPECT_EQ(Surface::Create(10, -1, 16), nullptr);
  EXPECT_EQ(Surface::Create(10, 10, 12), nullptr);
  // At 4 bytes a pixel this would take 40 billion bytes, more than a 32-bit size can hold, and it
  // must be refused like the other bad sizes.
  EXPECT_EQ(Surface::Create(100000, 100000, 32), nullptr);
  ASSERT_NE(Surface::Create(1, 1, 24), nullptr);
  // A depth of 24 is accepted but stored as 32 bits.
  EXPECT_EQ(Surface::Create(1, 1, 24)->BitsPerPixel(), 32);

  SurfacePtr s16 = Surface::Create(2, 2, 16), s32 = Surface::Create(2, 2, 32), s8 = Surface::Create(2, 2, 8);
  // 16-bit pixels hold five bits of red, six of green and five of blue: magenta is 0xF800 | 0x001F
  // = 0xF81F.
  EXPECT_EQ(s16->MapRGB(0xFF00FF), 0xF81Fu);
  EXPECT_EQ(s16->MapRGB(0x00FF00), 0x07E0u);
  EXPECT_EQ(s32->MapRGB(0x123456), 0x123456u);
  // 8-bit pixels hold red in the top three bits and blue in the lowest two.
  EXPECT_EQ(s8->MapRGB(0xFF0000), 0xE0u);
  EXPECT_EQ(s8->MapRGB(0x0000FF), 0x03u);
  // Widening has to stretch each channel to its full range, so white comes back as 0xFFFFFF; a
  // plain shift of five bits would stop at 0xF8.
  EXPECT_EQ(s16->UnmapRGB(0xFFFF), 0xFFFFFFu);
  EXPECT_EQ(s8->UnmapRGB(0xFF), 0xFFFFFFu);
  // A new surface is black.
  EXPECT_EQ(s32->GetPixel(1, 1), 0u);
}

TEST(Surfaces, BlitBetweenDepthsConverts) {
  SurfacePtr src = make({"AB", "CD"}, 32);
  SurfacePtr dst = make({"ddd", "ddd"}, 16);
  // Keying works across depths too. The source has no black pixel, so everything is copied.
  EXPECT_EQ(dst->BltFast(1, 0, src, nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
  EXPECT_EQ(read(*dst), (std::vector<std::string>{"dAB", "dCD"}));
  SurfacePtr dst2 = make({"dddd"}, 16);
  Rect top{0, 0, 2, 1};
  // A null destination means the whole surface, so the two pixels of the top row are converted and
  // stretched to four in one call.
  EXPECT_EQ(dst2->Blt(nullptr, src, &top, 0), DD_OK);
  EXPECT_EQ(read(*dst2), (std::vector<std::string>{"AABB"}));
}

TEST(Surfaces, GreyCopyInPlace) {
  for (int bpp : {16, 32}) {
    SurfacePtr s = make({"ABD."}, bpp);
    // Source and destination are the same surface, and the size asked for is far larger than its
    // four by one pixels, so the copy has to stop at the surface's own edges.
    CopyThroughGreyDIB(s.get(), 640, 480, s.get());
    auto grey = [&](int x) { return s->GetPixelRGB(x, 0); };
    // Pure red averages to 255 / 3 = 85, or 0x55. A 16-bit surface can't store that exactly, so
    // the expected value takes the same trip through the pixel format.
    uint32_t g85 = s->UnmapRGB(s->MapRGB(0x555555));
    EXPECT_EQ(grey(0), g85);  // red, green and blue alone each give 85
    EXPECT_EQ(grey(1), g85);
    EXPECT_EQ(grey(2), 0xFFFFFFu);
    EXPECT_EQ(grey(3), 0u);
  }
  CopyThroughGreyDIB(nullptr, 1, 1, nullptr);  // nothing to copy, no effect
}

TEST(SurfaceText, OpaqueTextStandsOnItsBackgroundCells) {
  SurfacePtr s = Surface::Create(80, 30, 32);
  s->BltColorFill(nullptr, s->MapRGB(0x808080));
  Font f;
  f.name = "MS Gothic";
  f.size = 12;
  s->SetFont(f);
  s->SetForeColor(RGB(255, 255, 255));
  s->SetFontBackColor(RGB(0, 0, 0));
  // Any failure to draw is taken as a missing font and skips the rest of the test, including the
  // transparent and clipped text.
  if (s->DrawText(2, 2, "W日") != DD_OK) GTEST_SKIP() << "no font on this machine";
  int white = 0, black = 0, grey = 0;
  for (int32_t y = 0; y < 30; y++)
    for (int32_t x = 0; x < 80; x++) {
      uint32_t p = s->GetPixelRGB(x, y);
      // Glyph edges may be smoothed, so pixels well brighter than the grey ground count as white
      // too.
      if (p != 0x808080 && (p & 0xFF) > 0xA0) white++;
      if (p == 0) black++;
      if (p == 0x808080) grey++;
      // The text starts at (2, 2), and neither glyphs nor their background may reach left of or
      // above that point.
      if (x < 2 || y < 2) {
        EXPECT_EQ(p, 0x808080u) << x << "," << y;
      }
    }
  // The limits are loose because glyph shapes vary with the font. More than 500 of the 2400 pixels
  // must still be grey, which shows that the black stays within the text's cells and doesn't fill
  // the surface.
  EXPECT_GT(white, 10);
  EXPECT_GT(black, 50);
  EXPECT_GT(grey, 500);

  // Transparent text paints no cell background.
  SurfacePtr t = Surface::Create(80, 30, 16);
  t->BltColorFill(nullptr, t->MapRGB(0x808080));
  t->SetFont(f);
  t->SetForeColor(RGB(255, 255, 255));
  t->SetFontTransparency(true);
  EXPECT_EQ(t->DrawText(2, 2, "W"), DD_OK);
  // Blending white text into grey can't produce black, so a single black pixel would mean that a
  // cell background was painted.
  int tblack = 0;
  for (int32_t y = 0; y < 30; y++)
    for (int32_t x = 0; x < 80; x++)
      if (t->GetPixelRGB(x, y) == 0) tblack++;
  EXPECT_EQ(tblack, 0);
  // Text partly or wholly off the surface is clipped, not a fault.
  EXPECT_EQ(t->DrawText(-30, 25, "WWWW"), DD_OK);
  EXPECT_EQ(t->DrawText(5000, 5000, "W"), DD_OK);
}

TEST(Surfaces, LinesStayInside) {
  SurfacePtr s = make({"....", "....", "...."}, 32);
  s->SetForeColor(RGB(255, 0, 0));
  // The end point is not drawn: a line from x = 0 to 3 sets 0, 1 and 2. The next line starts and
  // ends far outside and must fill exactly the four pixels of its row.
  s->DrawLine(0, 0, 3, 0);
  s->DrawLine(-100, 2, 100, 2);
  EXPECT_EQ(read(*s), (std::vector<std::string>{"AAA.", "....", "AAAA"}));
}
