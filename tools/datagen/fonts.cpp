/*
 * Draws text into an image in two ways, from fixed pixel bitmaps or from thick anti-aliased
 * strokes, and measures both kinds so that callers can place it. Bitmap glyphs are lists of row
 * strings ending in a null pointer; PixelText walks them and sets whole pixels. Stroke glyphs are
 * polylines on a small grid, parsed once by StrokePaths and kept in a table. StrokeText scales
 * them to the requested style, gathers the whole text as line segments, and shades each pixel by
 * its distance to the nearest one. Characters without a glyph draw nothing but still take up their
 * advance.
 */
#include "tools/datagen/fonts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

namespace kvt::datagen {

namespace {

// The 5 x 7 pixel font, codes 33..126; rows 7 and 8 are descenders.
// Generated from a drawing of the glyphs: rows of 5, X set.
const char* const kPixelGlyphs[94][10] = {
    {"..X..", "..X..", "..X..", "..X..", "..X..", ".....", "..X..", nullptr},  // !
    {".X.X.", ".X.X.", ".X.X.", nullptr},  // \"
    {".X.X.", ".X.X.", "XXXXX", ".X.X.", "XXXXX", ".X.X.", ".X.X.", nullptr},  // #
    {"..X..", ".XXXX", "X.X..", ".XXX.", "..X.X", "XXXX.", "..X..", nullptr},  // $
    {"XX...", "XX..X", "...X.", "..X..", ".X...", "X..XX", "...XX", nullptr},  // %
    {".XX..", "X..X.", "X.X..", ".X...", "X.X.X", "X..X.", ".XX.X", nullptr},  // &
    {"..X..", "..X..", ".X...", nullptr},  // '
    {"...X.", "..X..", ".X...", ".X...", ".X...", "..X..", "...X.", nullptr},  // (
    {".X...", "..X..", "...X.", "...X.", "...X.", "..X..", ".X...", nullptr},  // )
    {".....", "..X..", "X.X.X", ".XXX.", "X.X.X", "..X..", nullptr},  // *
    {".....", "..X..", "..X..", "XXXXX", "..X..", "..X..", nullptr},  // +
    {".....", ".....", ".....", ".....", ".....", ".XX..", "..X..", ".X...", nullptr},  // ,
    {".....", ".....", ".....", "XXXXX", nullptr},  // -
    {".....", ".....", ".....", ".....", ".....", ".XX..", ".XX..", nullptr},  // .
    {".....", "....X", "...X.", "..X..", ".X...", "X....", nullptr},  // /
    {".XXX.", "X...X", "X..XX", "X.X.X", "XX..X", "X...X", ".XXX.", nullptr},  // 0
    {"..X..", ".XX..", "..X..", "..X..", "..X..", "..X..", ".XXX.", nullptr},  // 1
    {".XXX.", "X...X", "....X", "...X.", "..X..", ".X...", "XXXXX", nullptr},  // 2
    {"XXXXX", "...X.", "..X..", "...X.", "....X", "X...X", ".XXX.", nullptr},  // 3
    {"...X.", "..XX.", ".X.X.", "X..X.", "XXXXX", "...X.", "...X.", nullptr},  // 4
    {"XXXXX", "X....", "XXXX.", "....X", "....X", "X...X", ".XXX.", nullptr},  // 5
    {"..XX.", ".X...", "X....", "XXXX.", "X...X", "X...X", ".XXX.", nullptr},  // 6
    {"XXXXX", "....X", "...X.", "..X..", ".X...", ".X...", ".X...", nullptr},  // 7
    {".XXX.", "X...X", "X...X", ".XXX.", "X...X", "X...X", ".XXX.", nullptr},  // 8
    {".XXX.", "X...X", "X...X", ".XXXX", "....X", "...X.", ".XX..", nullptr},  // 9
    {".....", ".XX..", ".XX..", ".....", ".XX..", ".XX..", nullptr},  // :
    {".....", ".XX..", ".XX..", ".....", ".XX..", "..X..", ".X...", nullptr},  // ;
    {"...X.", "..X..", ".X...", "X....", ".X...", "..X..", "...X.", nullptr},  // <
    {".....", ".....", "XXXXX", ".....", "XXXXX", nullptr},  // =
    {".X...", "..X..", "...X.", "....X", "...X.", "..X..", ".X...", nullptr},  // >
    {".XXX.", "X...X", "....X", "...X.", "..X..", ".....", "..X..", nullptr},  // ?
    {".XXX.", "X...X", "....X", ".XX.X", "X.X.X", "X.X.X", ".XXX.", nullptr},  // @
    {".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X", nullptr},  // A
    {"XXXX.", "X...X", "X...X", "XXXX.", "X...X", "X...X", "XXXX.", nullptr},  // B
    {".XXX.", "X...X", "X....", "X....", "X....", "X...X", ".XXX.", nullptr},  // C
    {"XXX..", "X..X.", "X...X", "X...X", "X...X", "X..X.", "XXX..", nullptr},  // D
    {"XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX", nullptr},  // E
    {"XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "X....", nullptr},  // F
    {".XXX.", "X...X", "X....", "X.XXX", "X...X", "X...X", ".XXXX", nullptr},  // G
    {"X...X", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X", nullptr},  // H
    {".XXX.", "..X..", "..X..", "..X..", "..X..", "..X..", ".XXX.", nullptr},  // I
    {"..XXX", "...X.", "...X.", "...X.", "...X.", "X..X.", ".XX..", nullptr},  // J
    {"X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X", nullptr},  // K
    {"X....", "X....", "X....", "X....", "X....", "X....", "XXXXX", nullptr},  // L
    {"X...X", "XX.XX", "X.X.X", "X.X.X", "X...X", "X...X", "X...X", nullptr},  // M
    {"X...X", "X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X", nullptr},  // N
    {".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX.", nullptr},  // O
    {"XXXX.", "X...X", "X...X", "XXXX.", "X....", "X....", "X....", nullptr},  // P
    {".XXX.", "X...X", "X...X", "X...X", "X.X.X", "X..X.", ".XX.X", nullptr},  // Q
    {"XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X", nullptr},  // R
    {".XXXX", "X....", "X....", ".XXX.", "....X", "....X", "XXXX.", nullptr},  // S
    {"XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "..X..", nullptr},  // T
    {"X...X", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX.", nullptr},  // U
    {"X...X", "X...X", "X...X", "X...X", "X...X", ".X.X.", "..X..", nullptr},  // V
    {"X...X", "X...X", "X...X", "X.X.X", "X.X.X", "X.X.X", ".X.X.", nullptr},  // W
    {"X...X", "X...X", ".X.X.", "..X..", ".X.X.", "X...X", "X...X", nullptr},  // X
    {"X...X", "X...X", "X...X", ".X.X.", "..X..", "..X..", "..X..", nullptr},  // Y
    {"XXXXX", "....X", "...X.", "..X..", ".X...", "X....", "XXXXX", nullptr},  // Z
    {".XXX.", ".X...", ".X...", ".X...", ".X...", ".X...", ".XXX.", nullptr},  // [
    {".....", "X....", ".X...", "..X..", "...X.", "....X", nullptr},  // backslash
    {".XXX.", "...X.", "...X.", "...X.", "...X.", "...X.", ".XXX.", nullptr},  // ]
    {"..X..", ".X.X.", "X...X", nullptr},  // ^
    {".....", ".....", ".....", ".....", ".....", ".....", ".....", "XXXXX", nullptr},  // _
    {".X...", "..X..", "...X.", nullptr},  // `
    {".....", ".....", ".XXX.", "....X", ".XXXX", "X...X", ".XXXX", nullptr},  // a
    {"X....", "X....", "X.XX.", "XX..X", "X...X", "X...X", "XXXX.", nullptr},  // b
    {".....", ".....", ".XXX.", "X....", "X....", "X...X", ".XXX.", nullptr},  // c
    {"....X", "....X", ".XX.X", "X..XX", "X...X", "X...X", ".XXXX", nullptr},  // d
    {".....", ".....", ".XXX.", "X...X", "XXXXX", "X....", ".XXX.", nullptr},  // e
    {"..XX.", ".X..X", ".X...", "XXX..", ".X...", ".X...", ".X...", nullptr},  // f
    {".....", ".....", ".XXXX", "X...X", "X...X", ".XXXX", "....X", "X...X", ".XXX.", nullptr},  // g
    {"X....", "X....", "X.XX.", "XX..X", "X...X", "X...X", "X...X", nullptr},  // h
    {"..X..", ".....", ".XX..", "..X..", "..X..", "..X..", ".XXX.", nullptr},  // i
    {"...X.", ".....", "..XX.", "...X.", "...X.", "...X.", "...X.", "X..X.", ".XX..", nullptr},  // j
    {"X....", "X....", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", nullptr},  // k
    {".XX..", "..X..", "..X..", "..X..", "..X..", "..X..", ".XXX.", nullptr},  // l
    {".....", ".....", "XX.X.", "X.X.X", "X.X.X", "X.X.X", "X.X.X", nullptr},  // m
    {".....", ".....", "X.XX.", "XX..X", "X...X", "X...X", "X...X", nullptr},  // n
    {".....", ".....", ".XXX.", "X...X", "X...X", "X...X", ".XXX.", nullptr},  // o
    {".....", ".....", "XXXX.", "X...X", "X...X", "XXXX.", "X....", "X....", "X....", nullptr},  // p
    {".....", ".....", ".XXXX", "X...X", "X...X", ".XXXX", "....X", "....X", "....X", nullptr},  // q
    {".....", ".....", "X.XX.", "XX..X", "X....", "X....", "X....", nullptr},  // r
    {".....", ".....", ".XXXX", "X....", ".XXX.", "....X", "XXXX.", nullptr},  // s
    {".X...", ".X...", "XXX..", ".X...", ".X...", ".X..X", "..XX.", nullptr},  // t
    {".....", ".....", "X...X", "X...X", "X...X", "X..XX", ".XX.X", nullptr},  // u
    {".....", ".....", "X...X", "X...X", "X...X", ".X.X.", "..X..", nullptr},  // v
    {".....", ".....", "X...X", "X...X", "X.X.X", "X.X.X", ".X.X.", nullptr},  // w
    {".....", ".....", "X...X", ".X.X.", "..X..", ".X.X.", "X...X", nullptr},  // x
    {".....", ".....", "X...X", "X...X", "X...X", ".XXXX", "....X", "X...X", ".XXX.", nullptr},  // y
    {".....", ".....", "XXXXX", "...X.", "..X..", ".X...", "XXXXX", nullptr},  // z
    {"...X.", "..X..", "..X..", ".X...", "..X..", "..X..", "...X.", nullptr},  // {
    {"..X..", "..X..", "..X..", "..X..", "..X..", "..X..", "..X..", nullptr},  // |
    {".X...", "..X..", "..X..", "...X.", "..X..", "..X..", ".X...", nullptr},  // }
    {".....", ".....", ".X...", "X.X.X", "...X.", nullptr},  // ~
};

// Bold digits, 6 x 9, in the digit-font order.
const char* const kBoldDigits[14][10] = {
    {"....XX", "....XX", "...XX.", "...XX.", "..XX..", ".XX...", ".XX...", "XX....", "XX....", nullptr},
    {".XXXX.", "XX..XX", "XX..XX", "XX.XXX", "XXX.XX", "XX..XX", "XX..XX", "XX..XX", ".XXXX.", nullptr},
    {"..XX..", ".XXX..", "XXXX..", "..XX..", "..XX..", "..XX..", "..XX..", "..XX..", "XXXXXX", nullptr},
    {".XXXX.", "XX..XX", "....XX", "....XX", "...XX.", "..XX..", ".XX...", "XX....", "XXXXXX", nullptr},
    {".XXXX.", "XX..XX", "....XX", "....XX", "..XXX.", "....XX", "....XX", "XX..XX", ".XXXX.", nullptr},
    {"...XX.", "..XXX.", ".XXXX.", "XX.XX.", "XX.XX.", "XXXXXX", "...XX.", "...XX.", "...XX.", nullptr},
    {"XXXXXX", "XX....", "XX....", "XXXXX.", "....XX", "....XX", "....XX", "XX..XX", ".XXXX.", nullptr},
    {"..XXX.", ".XX...", "XX....", "XXXXX.", "XX..XX", "XX..XX", "XX..XX", "XX..XX", ".XXXX.", nullptr},
    {"XXXXXX", "....XX", "....XX", "...XX.", "...XX.", "..XX..", "..XX..", "..XX..", "..XX..", nullptr},
    {".XXXX.", "XX..XX", "XX..XX", "XX..XX", ".XXXX.", "XX..XX", "XX..XX", "XX..XX", ".XXXX.", nullptr},
    {".XXXX.", "XX..XX", "XX..XX", "XX..XX", ".XXXXX", "....XX", "....XX", "...XX.", ".XXX..", nullptr},
    {"......", "......", "......", "......", "XXXXXX", "......", "......", "......", "......", nullptr},
    {"......", "......", "......", "......", "......", "......", "......", ".XX...", ".XX...", nullptr},
    {"......", "......", "..XX..", "..XX..", "......", "......", "..XX..", "..XX..", "......", nullptr},
};

// Stroke glyphs: polylines of "x,y" points on a 4 x 6 grid, split by '|'.
struct StrokeGlyph {
  char c;
  // Points and bars are separated by spaces, because the parser splits on whitespace. A bar lifts
  // the pen: the points on either side of it are not joined.
  const char* path;
};
// Only digits, capitals and a few signs have strokes. y runs downwards, 0 at the top and 6 at the
// baseline. Nothing closes a shape by itself, so a closed outline repeats its first point, as '0'
// starts and ends at 1,0. Dots are very short strokes, which the round stroke ends turn into blobs
// about as wide as the line.
const StrokeGlyph kStrokes[] = {
    {'0', "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0"},
    {'1', "0.8,1.2 2.2,0 2.2,6"},
    {'2', "0,1.2 1,0 3,0 4,1 4,2.2 0,6 4,6"},
    {'3', "0.2,0 4,0 1.8,2.6 3,2.6 4,3.6 4,5 3,6 1,6 0,5"},
    {'4', "3,6 3,0 0,4.2 4,4.2"},
    {'5', "4,0 0.4,0 0.2,2.6 3,2.6 4,3.6 4,5 3,6 0,6"},
    {'6', "3.4,0 1.4,0 0,1.4 0,5 1,6 3,6 4,5 4,3.6 3,2.7 0,2.7"},
    {'7', "0,0 4,0 1.4,6"},
    {'8', "2,2.8 1,2.8 0.2,2 0.2,0.9 1,0 3,0 3.8,0.9 3.8,2 3,2.8 2,2.8 | 2,2.8 3,2.8 4,3.8 4,5 3,6 1,6 0,5 0,3.8 1,2.8"},
    {'9', "0.6,6 2.6,6 4,4.6 4,1 3,0 1,0 0,1 0,2.4 1,3.3 4,3.3"},
    {'/', "0.4,6 3.6,0"},
    {'-', "0.6,3 3.4,3"},
    {'.', "1.9,5.7 2.1,5.7"},
    {':', "2,1.7 2,1.9 | 2,4.5 2,4.7"},
    {'%', "0,6 4,0 | 0.7,0.6 0.9,0.6 | 3.1,5.4 3.3,5.4"},
    {'!', "2,0 2,4 | 2,5.7 2,5.8"},
    {'+', "2,1.5 2,4.5 | 0.5,3 3.5,3"},
    {'A', "0,6 0,2 2,0 4,2 4,6 | 0,3.8 4,3.8"},
    {'B', "0,3 0,0 3,0 4,0.9 4,2.1 3,3 0,3 | 3,3 4,3.9 4,5.1 3,6 0,6 0,3"},
    {'C', "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5"},
    {'D', "0,0 2.6,0 4,1.4 4,4.6 2.6,6 0,6 0,0"},
    {'E', "4,0 0,0 0,6 4,6 | 0,3 3,3"},
    {'F', "4,0 0,0 0,6 | 0,3 3,3"},
    {'G', "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5 4,3.4 2.4,3.4"},
    {'H', "0,0 0,6 | 4,0 4,6 | 0,3 4,3"},
    {'I', "2,0 2,6"},
    {'J', "4,0 4,5 3,6 1,6 0,5"},
    {'K', "0,0 0,6 | 4,0 0,3.6 | 1.5,2.5 4,6"},
    {'L', "0,0 0,6 4,6"},
    {'M', "0,6 0,0 2,3 4,0 4,6"},
    {'N', "0,6 0,0 4,6 4,0"},
    {'O', "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0"},
    {'P', "0,6 0,0 3,0 4,1 4,2.2 3,3.2 0,3.2"},
    {'Q', "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0 | 2.6,4.6 4,6"},
    {'R', "0,6 0,0 3,0 4,1 4,2.2 3,3.2 0,3.2 | 2,3.2 4,6"},
    {'S', "4,0.8 3.2,0 1,0 0,0.9 0,2 1,2.9 3,2.9 4,3.9 4,5.1 3,6 0.8,6 0,5.2"},
    {'T', "0,0 4,0 | 2,0 2,6"},
    {'U', "0,0 0,5 1,6 3,6 4,5 4,0"},
    {'V', "0,0 2,6 4,0"},
    {'W', "0,0 1,6 2,2.6 3,6 4,0"},
    {'X', "0,0 4,6 | 4,0 0,6"},
    {'Y', "0,0 2,3 4,0 | 2,3 2,6"},
    {'Z', "0,0 4,0 0,6 4,6"},
};

// Holds grid units when it comes from a glyph path and image pixels once StrokeText has mapped it.
struct Pt {
  double x, y;
};
using Polyline = std::vector<Pt>;

// Returns the polylines of a character in grid units, or nullptr when it has no strokes. The table
// is built on the first call and never resized afterwards, so returned pointers stay valid for the
// rest of the program.
const std::vector<Polyline>* StrokePaths(char c) {
  static std::vector<std::vector<Polyline>> parsed;
  static bool ready = false;
  if (!ready) {
    // One slot per ASCII code. Slots that no glyph fills stay empty, and that is how a missing
    // glyph is recognised below.
    parsed.resize(128);
    for (const StrokeGlyph& g : kStrokes) {
      // Starts with one polyline so that back() is valid for the first point. ':' as "2,1.7 2,1.9
      // | 2,4.5 2,4.7" ends as two polylines of two points each.
      std::vector<Polyline> lines(1);
      std::istringstream in(g.path);
      std::string tok;
      while (in >> tok) {
        if (tok == "|") {
          lines.emplace_back();
          continue;
        }
        size_t comma = tok.find(',');
        // Each remaining token must be two numbers around a comma; std::stod throws on text that
        // is not a number, so a malformed path fails on the first lookup of any character.
        lines.back().push_back(Pt{std::stod(tok.substr(0, comma)), std::stod(tok.substr(comma + 1))});
      }
      parsed[static_cast<unsigned char>(g.c)] = lines;
    }
    ready = true;
  }
  // The unsigned cast turns bytes of non-ASCII text into 128..255, even where char is signed, so
  // the range test rejects them before they can index the table.
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 128 || parsed[u].empty()) return nullptr;
  return &parsed[u];
}

}  // namespace

// The rows end at a null pointer, so a glyph may have fewer rows than the array allows. Codes
// outside 33..126, the space included, get a list that ends at once, and callers can loop over the
// result without testing for null.
const char* const* PixelGlyph(int c) {
  static const char* const empty[1] = {nullptr};
  if (c < 33 || c > 126) return empty;
  return kPixelGlyphs[c - 33];
}

// k is a position in the table and not a character code: 0 is the slash, 1..10 are the digits
// 0..9, then come minus, full stop and colon. The digit 7 is therefore k = 8. Other values give an
// empty list, as in PixelGlyph.
const char* const* BoldDigit(int k) {
  static const char* const empty[1] = {nullptr};
  if (k < 0 || k > 13) return empty;
  return kBoldDigits[k];
}

// x, y is the top left corner of the first glyph cell, and descenders reach down to row y + 8. A
// shadow of 0 means no shadow, so that value cannot be used as a shadow colour.
void PixelText(Image& img, int x, int y, const std::string& text, uint32_t colour, uint32_t shadow, int advance) {
  // Pass 0 draws the shadow of the whole text and pass 1 the text itself. Doing both in one pass
  // would let the shadow of one pixel, one step right and down, overwrite a coloured pixel of the
  // same glyph.
  for (int pass = shadow ? 0 : 1; pass < 2; ++pass) {
    int cx = x;
    for (char ch : text) {
      const char* const* rows = PixelGlyph(static_cast<unsigned char>(ch));
      for (int r = 0; rows[r]; ++r)
        for (int i = 0; i < 5; ++i)
          if (rows[r][i] == 'X') {
            if (pass == 0) img.Set(cx + i + 1, y + r + 1, shadow);
            else img.Set(cx + i, y + r, colour);
          }
      // Advances for blank characters too, which is what makes a space. The step counts bytes, so
      // a multi-byte UTF-8 character leaves one gap per byte.
      cx += advance;
    }
  }
}

// The last glyph counts as its 5 columns without the gap after it: three characters at advance 6
// give 18 - 1 = 17, which is 2 * 6 + 5. The extra column of a shadow is not included. Empty text
// needs its own case, as the formula would give -1 at that advance.
int PixelTextWidth(const std::string& text, int advance) {
  return text.empty() ? 0 : static_cast<int>(text.size()) * advance - (advance - 5);
}

// Runs from the outer edge of the first stroke to that of the last: the pen moves size - 1 times,
// then one glyph width follows, plus half a thickness at each side. Italic lean and the extraThick
// of StrokeText are not included. The empty case also keeps size() - 1 from wrapping round.
double StrokeTextWidth(const std::string& text, const StrokeStyle& st) {
  if (text.empty()) return 0;
  return st.advance * static_cast<double>(text.size() - 1) + st.width + st.thick;
}

// x, y is the top left corner of the inked area for upright text with no extraThick. extraThick
// widens the strokes about unchanged centre lines, so a wide pass and a normal pass at the same x,
// y line up: 2 extra pixels add 1 on each side.
void StrokeText(Image& img, double x, double y, const std::string& text, const StrokeStyle& st, const Paint& p,
                double extraThick, double alpha, bool add) {
  // All strokes of the text as one shape, so that joints and crossings are
  // painted once.
  struct Seg {
    // End points in image pixels, with scaling, pen position and lean already applied.
    Pt a, b;
  };
  std::vector<Seg> segs;
  // Centre lines are inset by half the thickness so that the outer edge of the stroke, and not its
  // middle, falls on x and y.
  double pen = x + st.thick / 2;
  const double top = y + st.thick / 2;
  for (char ch : text) {
    if (const std::vector<Polyline>* lines = StrokePaths(ch)) {
      // Scales the 4 x 6 grid to width and height, then shifts right in proportion to the height
      // above the baseline. With width 8, height 12 and italic 0.25, grid point 4,0 lands at pen +
      // 8 + 3, while 4,6 stays at pen + 8, so the baseline does not move.
      auto map = [&](const Pt& q) {
        double py = top + q.y / 6 * st.height;
        double px = pen + q.x / 4 * st.width + (top + st.height - py) * st.italic;
        return Pt{px, py};
      };
      for (const Polyline& l : *lines)
        for (size_t i = 0; i + 1 < l.size(); ++i) segs.push_back(Seg{map(l[i]), map(l[i + 1])});
    }
    // Outside the glyph test, so that spaces and characters without strokes still move the pen.
    pen += st.advance;
  }
  if (segs.empty()) return;
  // Coverage is measured from the centre line, hence half of the total thickness.
  const double half = (st.thick + extraThick) / 2;
  // Bounds of the centre lines, started inside out so that the first segment sets all four.
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const Seg& s : segs) {
    x0 = std::min({x0, s.a.x, s.b.x});
    x1 = std::max({x1, s.a.x, s.b.x});
    y0 = std::min({y0, s.a.y, s.b.y});
    y1 = std::max({y1, s.a.y, s.b.y});
  }
  // The box grows by the half thickness and a spare pixel for the soft edge; pixels outside it
  // would get zero coverage. Every pixel in it is tested against every segment, so cost grows with
  // both text length and size.
  for (int j = static_cast<int>(std::floor(y0 - half)) - 1; j <= static_cast<int>(std::ceil(y1 + half)) + 1; ++j)
    for (int i = static_cast<int>(std::floor(x0 - half)) - 1; i <= static_cast<int>(std::ceil(x1 + half)) + 1; ++i) {
      // Text may hang over the image border. Clipping here also skips the segment search for those
      // pixels.
      if (!img.Inside(i, j)) continue;
      // Distances are taken from the pixel centre, which lies half a pixel in from its corner.
      double cx = i + 0.5, cy = j + 0.5, best = 1e9;
      for (const Seg& s : segs) {
        double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y, len2 = dx * dx + dy * dy;
        // Position of the nearest point along the segment, 0 at a and 1 at b. The clamp keeps it
        // between the ends, which gives round caps and fills the joints between segments. A
        // segment of zero length would divide by zero, so it is treated as the single point a.
        double t = len2 > 0 ? std::clamp(((cx - s.a.x) * dx + (cy - s.a.y) * dy) / len2, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(cx - (s.a.x + t * dx), cy - (s.a.y + t * dy)));
      }
      // Coverage falls from 1 to 0 across one pixel centred on the stroke edge. For a thickness of
      // 4, half is 2: a centre 1.5 away is fully covered, one 2 away gets 0.5, and one 2.5 away
      // gets nothing. Using only the nearest distance means that crossing strokes do not build up
      // when alpha is below 1.
      double a = std::clamp(half + 0.5 - best, 0.0, 1.0) * alpha;
      if (a <= 0) continue;
      // The paint is asked for its colour at image coordinates, so a gradient runs across the
      // whole text instead of restarting at each letter.
      if (add) img.Add(i, j, p(cx, cy), a);
      else img.Blend(i, j, p(cx, cy), a);
    }
}

}  // namespace kvt::datagen
