/*
 * Builds a whole uncompressed 24-bit BMP in one string, header fields first and pixel rows after,
 * then writes it to disk in a single call. The fields are appended in the order the format lays
 * them out, low byte first, so no append can be moved or resized alone.
 */
#include "tools/datagen/demo_image.h"

#include <fstream>

namespace kvt::datagen::demo {

namespace {
void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
}  // namespace

bool WriteBmp(const std::string& path, const Image& img) {
  if (img.w <= 0 || img.h <= 0 || img.px.size() != static_cast<size_t>(img.w) * img.h) return false;
  // Every row must fill a multiple of four bytes. A picture 5 wide has 15 bytes of colour, (15 +
  // 3) & ~3 = 16, so one zero byte is added below.
  const uint32_t stride = (static_cast<uint32_t>(img.w) * 3 + 3) & ~3u;
  const uint32_t dataBytes = stride * static_cast<uint32_t>(img.h);
  std::string s;
  s.reserve(54 + dataBytes);
  s += "BM";
  Put32(s, 54 + dataBytes);
  Put32(s, 0);
  Put32(s, 54);
  Put32(s, 40);
  Put32(s, static_cast<uint32_t>(img.w));
  Put32(s, static_cast<uint32_t>(img.h));  // positive: bottom row first
  Put16(s, 1);
  Put16(s, 24);
  Put32(s, 0);  // no compression
  Put32(s, dataBytes);
  Put32(s, 2835);  // 72 dpi
  Put32(s, 2835);
  Put32(s, 0);
  Put32(s, 0);
  for (int y = img.h - 1; y >= 0; --y) {
    for (int x = 0; x < img.w; ++x) {
      const Rgb& c = img.At(x, y);
      s.push_back(static_cast<char>(c.b));
      s.push_back(static_cast<char>(c.g));
      s.push_back(static_cast<char>(c.r));
    }
    for (uint32_t p = static_cast<uint32_t>(img.w) * 3; p < stride; ++p) s.push_back(0);
  }
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(s.data(), static_cast<std::streamsize>(s.size()));
  return static_cast<bool>(f);
}

}  // namespace kvt::datagen::demo
