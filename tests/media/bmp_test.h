// Small bitmap files made byte by byte for the picture tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kvt::test {

inline void put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

struct BmpSpec {
  int32_t width = 3, height = 2;  // height < 0: top-down
  uint16_t bpp = 24;
  uint32_t compression = 0;
  std::vector<uint32_t> palette;  // 0xRRGGBB
  std::vector<uint32_t> masks;    // r, g, b bit fields (written after a 40-byte header)
  uint32_t infoSize = 40;         // 12 for the old core header
  std::string pixels;             // exactly as stored in the file
};

inline std::string MakeBmp(const BmpSpec& b) {
  std::string info;
  if (b.infoSize == 12) {
    put32(info, 12);
    put16(info, static_cast<uint32_t>(b.width));
    put16(info, static_cast<uint32_t>(b.height));
    put16(info, 1);
    put16(info, b.bpp);
  } else {
    put32(info, b.infoSize);
    put32(info, static_cast<uint32_t>(b.width));
    put32(info, static_cast<uint32_t>(b.height));
    put16(info, 1);
    put16(info, b.bpp);
    put32(info, b.compression);
    put32(info, static_cast<uint32_t>(b.pixels.size()));
    put32(info, 2835);
    put32(info, 2835);
    put32(info, static_cast<uint32_t>(b.palette.size()));
    put32(info, 0);
    while (info.size() < b.infoSize) info += '\0';
    for (uint32_t m : b.masks) put32(info, m);
  }
  std::string pal;
  for (uint32_t c : b.palette) {
    pal += static_cast<char>(c & 0xFF);
    pal += static_cast<char>((c >> 8) & 0xFF);
    pal += static_cast<char>((c >> 16) & 0xFF);
    if (b.infoSize != 12) pal += '\0';
  }
  std::string f = "BM";
  uint32_t off = static_cast<uint32_t>(14 + info.size() + pal.size());
  put32(f, static_cast<uint32_t>(off + b.pixels.size()));
  put32(f, 0);
  put32(f, off);
  return f + info + pal + b.pixels;
}

// Uncompressed rows of 24-bit pixels, bottom row first, padded to 4 bytes.
inline std::string Rows24(const std::vector<std::vector<uint32_t>>& topFirst, bool topDown = false) {
  std::string out;
  size_t n = topFirst.size();
  for (size_t k = 0; k < n; k++) {
    const auto& row = topFirst[topDown ? k : n - 1 - k];
    std::string r;
    for (uint32_t c : row) {
      r += static_cast<char>(c & 0xFF);
      r += static_cast<char>((c >> 8) & 0xFF);
      r += static_cast<char>((c >> 16) & 0xFF);
    }
    while (r.size() % 4) r += '\0';
    out += r;
  }
  return out;
}

}  // namespace kvt::test
