/*
 * Turns the bytes of a bitmap file into a top-down array of 0xRRGGBB pixels. DecodeBmp has
 * readHeader check the headers and reduce their variants to one Header, then reads the palette,
 * finds the pixel data and refuses files too short for their size. Only then is the picture
 * allocated, all black, and filled by the run-length loop or the plain row loop. Both write
 * through Canvas, which flips bottom-up rows and drops pixels outside the picture. The header
 * checks must come first, because the byte readers and the later size arithmetic do no checking of
 * their own.
 */
#include "media/bmp_reader.h"

#include <cstring>

#include "platform/picture_limits.h"

namespace kvt {

namespace {

constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;

// Little-endian. The caller must already know that o + 1 is inside b. The casts through uint8_t
// keep bytes above 127 from being sign-extended into the upper bits.
uint32_t rd16(const std::string& b, size_t o) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[o])) | (static_cast<uint32_t>(static_cast<uint8_t>(b[o + 1])) << 8);
}
uint32_t rd32(const std::string& b, size_t o) { return rd16(b, o) | (rd16(b, o + 2) << 16); }

// One channel of a bit-field pixel scaled to 0..255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  void set(uint32_t m) {
    mask = m;
    shift = 0;
    bits = 0;
    // A zero mask has no lowest set bit, so the search below would shift past bit 31. Leaving bits
    // at 0 makes get return 0 for this channel.
    if (!m) return;
    while (!((m >> shift) & 1)) shift++;
    while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) bits++;
  }
  uint32_t get(uint32_t p) const {
    if (!bits) return 0;
    uint32_t v = (p & mask) >> shift;
    // Wide channels lose their low bits: a 10-bit 1023 becomes 1023 >> 2 = 255.
    if (bits >= 8) return v >> (bits - 8);
    // Spread the top bits into the low ones so full scale is 255.
    uint32_t max = (1u << bits) - 1;
    // Adding max / 2 rounds to nearest. For 5 bits, max is 31, so 16 gives (4080 + 15) / 31 = 132
    // and 31 gives 255.
    return (v * 255 + max / 2) / max;
  }
};

struct Header {
  int32_t width = 0, height = 0;
  bool topDown = false;
  uint32_t bpp = 0, compression = BI_RGB, colorsUsed = 0;
  size_t paletteOffset = 0;
  int paletteEntrySize = 4;
  Channel r, g, b;
};

class Canvas {
 public:
  Canvas(DecodedPicture& p, bool topDown) : p_(p), topDown_(topDown) {}
  // Row y counted as the file stores it (bottom-up unless top-down).
  void put(int64_t x, int64_t fileRow, uint32_t rgb) {
    // Runs and deltas can carry x or y past the edges, so this test is what keeps them from
    // writing outside the pixel array. Such pixels are dropped, not wrapped to the next row.
    if (x < 0 || x >= p_.width || fileRow < 0 || fileRow >= p_.height) return;
    // In a bottom-up picture 4 rows high, file row 0 lands in y = 3.
    int64_t y = topDown_ ? fileRow : p_.height - 1 - fileRow;
    p_.xrgb[static_cast<size_t>(y * p_.width + x)] = rgb;
  }

 private:
  DecodedPicture& p_;
  bool topDown_;
};

bool readHeader(const std::string& b, Header& h, std::string& err) {
  // 14 bytes of file header plus the smallest info header, 12 bytes. This covers each fixed offset
  // read before the longer header is checked.
  if (b.size() < 14 + 12 || b[0] != 'B' || b[1] != 'M') {
    err = "not a bitmap";
    return false;
  }
  uint32_t infoSize = rd32(b, 14);
  // The sum is made in 64 bits so that a huge infoSize cannot wrap round and pass.
  if (infoSize < 12 || 14 + static_cast<uint64_t>(infoSize) > b.size()) {
    err = "bad info header";
    return false;
  }
  int64_t w = 0, hh = 0;
  if (infoSize == 12) {
    // The old core header: 16-bit sizes, three-byte palette entries.
    w = rd16(b, 18);
    hh = static_cast<int16_t>(rd16(b, 20));
    h.bpp = rd16(b, 24);
    h.paletteEntrySize = 3;
    h.paletteOffset = 14 + 12;
  } else {
    if (infoSize < 40) {
      err = "bad info header";
      return false;
    }
    w = static_cast<int32_t>(rd32(b, 18));
    hh = static_cast<int32_t>(rd32(b, 22));
    h.bpp = rd16(b, 28);
    h.compression = rd32(b, 30);
    h.colorsUsed = rd32(b, 46);
    h.paletteOffset = 14 + infoSize;
    uint32_t rm = 0, gm = 0, bm = 0;
    bool masks = h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS;
    if (masks) {
      // Offset 54 is 14 + 40, so the masks sit at the same place in both layouts. The difference
      // is that after a 40-byte header they are not counted in infoSize, so the palette offset has
      // to step over them.
      if (infoSize >= 52) {
        rm = rd32(b, 54);
        gm = rd32(b, 58);
        bm = rd32(b, 62);
      } else {
        // The masks follow a 40-byte header.
        if (b.size() < 14 + 40 + 12) {
          err = "truncated masks";
          return false;
        }
        rm = rd32(b, 54);
        gm = rd32(b, 58);
        bm = rd32(b, 62);
        // The fourth mask, for alpha, is skipped over but not used.
        h.paletteOffset += h.compression == BI_ALPHABITFIELDS ? 16 : 12;
      }
    } else if (h.bpp == 16) {
      // 16-bit pixels without masks are 5-5-5, with the top bit unused.
      rm = 0x7C00, gm = 0x03E0, bm = 0x001F;
    } else {
      rm = 0xFF0000, gm = 0x00FF00, bm = 0x0000FF;
    }
    h.r.set(rm);
    h.g.set(gm);
    h.b.set(bm);
  }
  // A negative height marks rows stored from the top down. In 64 bits even the lowest 32-bit value
  // can be negated.
  if (hh < 0) {
    h.topDown = true;
    hh = -hh;
  }
  // These limits bound the later allocation, and the 64-bit product cannot overflow for sides read
  // from 32-bit fields.
  if (w <= 0 || hh <= 0 || w > PICTURE_MAX_SIDE || hh > PICTURE_MAX_SIDE || w * hh > PICTURE_MAX_PIXELS) {
    err = "bad size";
    return false;
  }
  h.width = static_cast<int32_t>(w);
  h.height = static_cast<int32_t>(hh);
  bool ok = false;
  switch (h.compression) {
    case BI_RGB: ok = h.bpp == 1 || h.bpp == 4 || h.bpp == 8 || h.bpp == 16 || h.bpp == 24 || h.bpp == 32; break;
    // Run-length data is accepted only bottom-up.
    case BI_RLE8: ok = h.bpp == 8 && !h.topDown; break;
    case BI_RLE4: ok = h.bpp == 4 && !h.topDown; break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS: ok = h.bpp == 16 || h.bpp == 32; break;
    default: ok = false;
  }
  if (!ok) err = "unsupported format";
  return ok;
}

}  // namespace

bool DecodeBmp(const std::string& b, DecodedPicture& out, std::string* error) {
  out = DecodedPicture{};
  std::string err;
  Header h;
  if (!readHeader(b, h, err)) {
    if (error) *error = err;
    return false;
  }
  uint32_t offBits = rd32(b, 10);

  // The palette: as many entries as the header says (all 2^bpp when it
  // says 0), cut to what the file holds; missing entries stay black.
  uint32_t palette[256] = {};
  if (h.bpp <= 8) {
    uint32_t n = h.colorsUsed ? h.colorsUsed : (1u << h.bpp);
    if (n > 256) n = 256;
    for (uint32_t i = 0; i < n; i++) {
      size_t o = h.paletteOffset + static_cast<size_t>(i) * h.paletteEntrySize;
      // Entries are blue, green, red. Only three bytes are needed even when entries are four bytes
      // apart, as the fourth is ignored.
      if (o + 3 > b.size()) break;
      palette[i] = (static_cast<uint32_t>(static_cast<uint8_t>(b[o + 2])) << 16) |
                   (static_cast<uint32_t>(static_cast<uint8_t>(b[o + 1])) << 8) | static_cast<uint8_t>(b[o]);
    }
  }
  if (offBits == 0 || offBits > b.size()) offBits = static_cast<uint32_t>(h.paletteOffset);
  // The replacement offset can itself lie at or past the end. Stopping here keeps the unsigned
  // subtraction below from wrapping.
  if (offBits >= b.size()) {
    if (error) *error = "no pixel data";
    return false;
  }

  // A file that cannot hold the pixels its header promises is refused
  // before anything is allocated for them: runs give at most 255 pixels per
  // two bytes, and a plain bitmap may lose no more than half its rows.
  {
    const uint64_t avail = b.size() - offBits;
    const uint64_t pixels = static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.height);
    // The run-length bound rounds 127.5 pixels per byte up to 128, so 640x480 needs at least 2400
    // bytes. A plain 10x10 picture of 24 bits has 32-byte rows, 320 bytes in full, and needs 160.
    const uint64_t need = h.compression == BI_RLE8 || h.compression == BI_RLE4
                              ? (pixels + 127) / 128
                              : (((uint64_t{static_cast<uint32_t>(h.width)} * h.bpp + 31) / 32) * 4 * h.height + 1) / 2;
    if (avail < need) {
      if (error)
        *error = "truncated (" + std::to_string(b.size()) + " bytes cannot hold " + std::to_string(h.width) + "x" +
                 std::to_string(h.height) + " pixels)";
      return false;
    }
  }

  out.width = h.width;
  out.height = h.height;
  out.xrgb.assign(static_cast<size_t>(h.width) * static_cast<size_t>(h.height), 0);
  Canvas c(out, h.topDown);
  const size_t end = b.size();
  auto byteAt = [&](size_t o) { return static_cast<uint8_t>(b[o]); };

  if (h.compression == BI_RLE8 || h.compression == BI_RLE4) {
    bool four = h.compression == BI_RLE4;
    size_t o = offBits;
    int64_t x = 0, y = 0;
    // Every step reads at least two bytes, so this ends with the data.
    while (o + 1 < end && y < h.height) {
      uint32_t count = byteAt(o), value = byteAt(o + 1);
      o += 2;
      // A non-zero count repeats one value, and zero introduces a code. A run does not move to the
      // next row by itself: x keeps growing until an end-of-line code resets it.
      if (count > 0) {
        for (uint32_t i = 0; i < count; i++, x++) {
          // A 4-bit run alternates two colours, high half first: count 5 with value 0x12 gives 1,
          // 2, 1, 2, 1.
          uint32_t idx = four ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value;
          c.put(x, y, palette[idx]);
        }
        continue;
      }
      if (value == 0) {  // end of line
        x = 0;
        y++;
      } else if (value == 1) {  // end of bitmap
        break;
      } else if (value == 2) {  // delta
        if (o + 1 >= end) break;
        x += byteAt(o);
        y += byteAt(o + 1);
        o += 2;
      } else {  // an absolute run of value pixels, padded to a 16-bit boundary
        uint32_t bytes = four ? (value + 1) / 2 : value;
        for (uint32_t i = 0; i < value; i++, x++) {
          size_t at = o + (four ? i / 2 : i);
          // This leaves only the pixel loop. The advance below then puts o past the end, which
          // stops the outer loop too.
          if (at >= end) break;
          uint32_t v = byteAt(at);
          uint32_t idx = four ? ((i & 1) ? (v & 0x0F) : (v >> 4)) : v;
          c.put(x, y, palette[idx]);
        }
        // Five 4-bit pixels take 3 bytes, so o moves by 4.
        o += bytes + (bytes & 1);
      }
    }
    return true;
  }

  // Uncompressed rows, each padded to four bytes. A file that ends early
  // keeps the rows it has; the rest stays black.
  int64_t stride = ((int64_t{h.width} * h.bpp + 31) / 32) * 4;
  for (int64_t row = 0; row < h.height; row++) {
    size_t rs = offBits + static_cast<size_t>(row * stride);
    if (rs >= end) break;
    size_t avail = end - rs;
    for (int64_t x = 0; x < h.width; x++) {
      uint32_t rgb = 0;
      switch (h.bpp) {
        case 1:
        case 4:
        case 8: {
          int64_t bit = x * h.bpp;
          size_t at = static_cast<size_t>(bit / 8);
          // A plain break would leave only the switch and still store a pixel, so the jump ends
          // the whole row.
          if (at >= avail) goto rowDone;
          uint32_t v = byteAt(rs + at);
          // The leftmost pixel is in the highest bits. With 4 bits, x = 2 starts at bit 8 and
          // shifts by 4, while x = 3 starts at bit 12 and shifts by 0.
          uint32_t idx = (v >> (8 - h.bpp - (bit % 8))) & ((1u << h.bpp) - 1);
          rgb = palette[idx];
          break;
        }
        case 16: {
          size_t at = static_cast<size_t>(x * 2);
          if (at + 2 > avail) goto rowDone;
          uint32_t p = rd16(b, rs + at);
          rgb = (h.r.get(p) << 16) | (h.g.get(p) << 8) | h.b.get(p);
          break;
        }
        case 24: {
          size_t at = static_cast<size_t>(x * 3);
          if (at + 3 > avail) goto rowDone;
          rgb = (static_cast<uint32_t>(byteAt(rs + at + 2)) << 16) | (static_cast<uint32_t>(byteAt(rs + at + 1)) << 8) |
                byteAt(rs + at);
          break;
        }
        default: {
          size_t at = static_cast<size_t>(x * 4);
          if (at + 4 > avail) goto rowDone;
          uint32_t p = rd32(b, rs + at);
          rgb = (h.r.get(p) << 16) | (h.g.get(p) << 8) | h.b.get(p);
        }
      }
      c.put(x, row, rgb);
    }
  rowDone:;
  }
  return true;
}

}  // namespace kvt
