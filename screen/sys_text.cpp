/*
 * Walks UTF-8 text character by character and blits a glyph for each printable ASCII character. A
 * running cell count, measured in CP932 bytes, sets the horizontal position, so a two-byte
 * character leaves a gap of two cells.
 */
#include "screen/sys_text.h"

#include <string_view>

#include "engine/common/numbers.h"
#include "media/display.h"
#include "platform/text.h"
#include "screen/skin.h"

namespace kvt {

namespace {

// Bytes the character at s[i] takes in CP932, and its length in s. Bytes
// that are not UTF-8 count one each.
void NextChar(std::string_view s, size_t i, size_t& len, int32_t& cells) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    len = 1;
    cells = 1;
    return;
  }
  len = NextCharOffset(s, i) - i;
  if (len == 0) len = 1;
  std::string_view ch = s.substr(i, len);
  cells = IsValidUtf8(ch) ? CP932ByteCount(ch) : static_cast<int32_t>(len);
}

}  // namespace

void DrawSysText(int32_t x, int32_t y, const std::string& text, float spacing) {
  Surface* back = display.BackBuffer.get();
  const Surface* sheet = skin.SkinSurfaces[1].get();
  if (!back || !sheet) return;
  const double w = skin.SysFontCharW;
  int64_t cell = 0;
  for (size_t i = 0; i < text.size();) {
    size_t len;
    int32_t cells;
    NextChar(text, i, len, cells);
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (len == 1 && b >= 33 && b <= 126) {
      // Computed from the cell count and not from the previous glyph, so rounding does not add up:
      // at width 8 and spacing 0.5, cell 2 lies 16 + 1.5 right of x.
      double gx = x + static_cast<double>(cell) * w + static_cast<double>(spacing) * static_cast<double>(cell + 1);
      back->BltFast(iround(gx), y, sheet, &skin.SysFontRects[b - 32], DDBLTFAST_SRCCOLORKEY);
    }
    cell += cells;
    i += len;
  }
}

}  // namespace kvt
