/*
 * Turns window-system font values into the fonts the program draws with, shortening the face name
 * on the way.
 */
#include "media/window_fonts.h"

#include "platform/text.h"

namespace kvt {

WindowFonts windowfonts;

Font MakeFont(const std::string& face, int32_t height, int32_t, int32_t weight, int32_t) {
  Font f;
  f.name = FontFaceName(face);
  // Our sizes are points at 96 dpi: a 12-pixel cell is 9 points.
  f.size = static_cast<float>(height) * 72.0f / 96.0f;
  f.bold = weight >= 600;
  f.italic = false;
  return f;
}

std::string FontFaceName(const std::string& face) {
  std::string out;
  size_t pos = 0;
  while (pos < face.size()) {
    size_t next = NextCharOffset(face, pos);
    if (next <= pos) break;
    std::string longer = out + face.substr(pos, next - pos);
    // Sixteen two-byte characters would take 32 bytes, so such a name stops after fifteen, at 30
    // bytes.
    if (CP932ByteCount(longer) > 31) break;
    out = std::move(longer);
    pos = next;
  }
  return out;
}

}  // namespace kvt
