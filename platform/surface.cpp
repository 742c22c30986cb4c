/*
 * Holds pixels in plain memory at 8, 16 or 32 bits each, and copies, stretches, fills and draws
 * lines on them. BltFast, Blt and BltColorFill check their rectangles first, because the typed
 * pointer loops in SurfaceBlitter do no bounds checks of their own. Blt hands equal-sized copies
 * between two surfaces to BltFast; when source and target are one surface, or differ in depth, it
 * stretches from a temporary surface. The colour key belongs to the source surface, and the call's
 * flags decide whether it is applied. Colours cross between depths through mapRGB and unmapRGB.
 */
#include "platform/surface.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/picture_limits.h"

namespace kvt {

namespace {

// Create adds pitch times height and the destructor takes the same product away, so both must
// compute the size alike. It is atomic, so surfaces made or dropped on different threads still add
// up.
std::atomic<int64_t> g_liveBytes{0};

// Keeps the top 5, 6 and 5 bits of red, green and blue. 0xFF8040 gives 31, 32 and 8, packed as
// 0xFC08.
inline uint32_t rgbTo565(uint32_t rgb) {
  return ((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F);
}
// The top bits of each channel are repeated in its low bits, so that full intensity returns as 255
// and not 248. 0xFC08 comes back as 0xFF8242, so a round trip is not exact.
inline uint32_t rgbFrom565(uint32_t p) {
  uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
  r = (r << 3) | (r >> 2);
  g = (g << 2) | (g >> 4);
  b = (b << 3) | (b >> 2);
  return (r << 16) | (g << 8) | b;
}
// Three bits of red, three of green and two of blue: 0xFF8040 becomes 0xF1.
inline uint32_t rgbTo332(uint32_t rgb) {
  return ((rgb >> 16) & 0xE0) | ((rgb >> 11) & 0x1C) | ((rgb >> 6) & 0x03);
}
// Scales each channel by its own maximum, so 7 of 7 and 3 of 3 both reach 255. 0xF1 comes back as
// 0xFF9155.
inline uint32_t rgbFrom332(uint32_t p) {
  uint32_t r = (p >> 5) & 7, g = (p >> 2) & 7, b = p & 3;
  r = r * 255 / 7;
  g = g * 255 / 7;
  b = b * 255 / 3;
  return (r << 16) | (g << 8) | b;
}

// The top byte is dropped first, so a 32-bit raw value has zero there. Key tests compare whole raw
// values and would miss a pixel with a stray top byte.
inline uint32_t mapRGB(int32_t bpp, uint32_t rgb) {
  rgb &= 0xFFFFFF;
  switch (bpp) {
    case 8: return rgbTo332(rgb);
    case 16: return rgbTo565(rgb);
    default: return rgb;
  }
}
inline uint32_t unmapRGB(int32_t bpp, uint32_t raw) {
  switch (bpp) {
    case 8: return rgbFrom332(raw & 0xFF);
    case 16: return rgbFrom565(raw & 0xFFFF);
    default: return raw & 0xFFFFFF;
  }
}

// A rectangle that is not inverted, not empty and lies wholly inside w x h.
inline bool rectInside(const Rect& r, int32_t w, int32_t h) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= w && r.bottom <= h;
}

// The three channels are tested separately; comparing the packed numbers would let a high red hide
// a green or blue out of range.
inline bool inRange(uint32_t rgb, uint32_t lo, uint32_t hi) {
  for (int s = 0; s <= 16; s += 8) {
    uint32_t c = (rgb >> s) & 0xFF, l = (lo >> s) & 0xFF, h = (hi >> s) & 0xFF;
    if (c < l || c > h) return false;
  }
  return true;
}

}  // namespace

// The copy loops, one per pixel type, kept free of calls so that the
// compiler can vectorise them (the keyed loop stores unconditionally).
struct SurfaceBlitter {
  // T must match the depth of both surfaces, and source and destination must not overlap, since a
  // block is loaded whole before it is stored.
  template <typename T>
  static void copyKeyed(const uint8_t* s, int32_t sp, uint8_t* d, int32_t dp, int32_t w, int32_t h, T key) {
#ifdef __SSE2__
    // Sixteen bytes at a time: where the source equals the key the
    // destination's own pixels are kept.
    __m128i k = sizeof(T) == 1   ? _mm_set1_epi8(static_cast<char>(key))
                : sizeof(T) == 2 ? _mm_set1_epi16(static_cast<short>(key))
                                 : _mm_set1_epi32(static_cast<int>(key));
    // Pixels in one 16-byte vector: 16, 8 or 4 for 8, 16 or 32 bits.
    constexpr int32_t perVec = static_cast<int32_t>(16 / sizeof(T));
#endif
    for (int32_t y = 0; y < h; y++) {
      const T* sr = reinterpret_cast<const T*>(s + static_cast<ptrdiff_t>(sp) * y);
      T* dr = reinterpret_cast<T*>(d + static_cast<ptrdiff_t>(dp) * y);
      int32_t x = 0;
#ifdef __SSE2__
      // Runs while a whole vector still fits in the row; the plain loop below does the rest. A row
      // of 21 pixels at 16 bits takes two vectors of 8 and then 5 single pixels. Loads and stores
      // are unaligned because a rectangle may start at any column.
      for (; x + perVec <= w; x += perVec) {
        __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sr + x));
        __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dr + x));
        __m128i eq = sizeof(T) == 1   ? _mm_cmpeq_epi8(sv, k)
                     : sizeof(T) == 2 ? _mm_cmpeq_epi16(sv, k)
                                      : _mm_cmpeq_epi32(sv, k);
        // eq is all ones where the source pixel is the key, so this takes dv there and sv
        // elsewhere.
        __m128i out = _mm_or_si128(_mm_and_si128(eq, dv), _mm_andnot_si128(eq, sv));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dr + x), out);
      }
#endif
      for (; x < w; x++) {
        T p = sr[x];
        dr[x] = p != key ? p : dr[x];
      }
    }
  }

  // memmove allows overlap within a row, but rows go from top to bottom. A copy downwards within
  // one surface would overwrite source rows still to be read, so BltFast does that case itself.
  static void copyOpaque(const uint8_t* s, int32_t sp, uint8_t* d, int32_t dp, int32_t rowBytes, int32_t h) {
    for (int32_t y = 0; y < h; y++)
      std::memmove(d + static_cast<ptrdiff_t>(dp) * y, s + static_cast<ptrdiff_t>(sp) * y, static_cast<size_t>(rowBytes));
  }

  // General path: range keys or surfaces of different depths.
  static void copyGeneral(const Surface& src, int32_t sx, int32_t sy, Surface& dst, int32_t dx, int32_t dy, int32_t w,
                          int32_t h, bool keyed) {
    for (int32_t y = 0; y < h; y++)
      for (int32_t x = 0; x < w; x++) {
        uint32_t p = src.GetPixel(sx + x, sy + y);
        // The key is tested on the source's raw value before conversion, as isKeyed expects the
        // format of the surface it is called on.
        if (keyed && src.isKeyed(p)) continue;
        dst.SetPixel(dx + x, dy + y, src.bpp_ == dst.bpp_ ? p : mapRGB(dst.bpp_, unmapRGB(src.bpp_, p)));
      }
  }

  // Both surfaces must have pixels of type T, and the source memory must not be the destination's.
  // The key is ignored unless keyed is set.
  template <typename T>
  static void stretch(const uint8_t* s, int32_t sp, const Rect& sr, uint8_t* d, int32_t dp, const Rect& dr, bool keyed,
                      T key) {
    int32_t sw = sr.right - sr.left, sh = sr.bottom - sr.top;
    int32_t dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    // Source column of each destination column, sampled at pixel centres.
    std::vector<int32_t> cols(static_cast<size_t>(dw));
    // The centre of column x is (x + 0.5) * sw / dw, doubled to stay in integers. Stretching 2
    // columns to 4 reads 0, 0, 1, 1; shrinking 4 to 2 reads 1 and 3. The result stays below sw,
    // and the 64-bit product cannot overflow.
    for (int32_t x = 0; x < dw; x++)
      cols[static_cast<size_t>(x)] = sr.left + static_cast<int32_t>((int64_t{2} * x + 1) * sw / (int64_t{2} * dw));
    // No source row is -1, so the first row is never taken for a repeat and copied from above the
    // rectangle.
    int32_t lastSy = -1;
    for (int32_t y = 0; y < dh; y++) {
      int32_t syy = sr.top + static_cast<int32_t>((int64_t{2} * y + 1) * sh / (int64_t{2} * dh));
      const T* srow = reinterpret_cast<const T*>(s + static_cast<ptrdiff_t>(sp) * syy);
      T* drow = reinterpret_cast<T*>(d + static_cast<ptrdiff_t>(dp) * (dr.top + y)) + dr.left;
      // Only for unkeyed copies: with a key, the row above also holds destination pixels that
      // showed through, and these differ from row to row.
      if (!keyed && syy == lastSy) {
        // A repeated source row: the row just written, once more.
        std::memcpy(drow, reinterpret_cast<const uint8_t*>(drow) - dp, static_cast<size_t>(dw) * sizeof(T));
        continue;
      }
      lastSy = syy;
      if (keyed) {
        for (int32_t x = 0; x < dw; x++) {
          T p = srow[cols[static_cast<size_t>(x)]];
          if (p != key) drow[x] = p;
        }
      } else {
        for (int32_t x = 0; x < dw; x++) drow[x] = srow[cols[static_cast<size_t>(x)]];
      }
    }
  }

  template <typename T>
  static void fill(uint8_t* d, int32_t dp, const Rect& r, T v) {
    for (int32_t y = r.top; y < r.bottom; y++) {
      T* row = reinterpret_cast<T*>(d + static_cast<ptrdiff_t>(dp) * y);
      std::fill(row + r.left, row + r.right, v);
    }
  }
};

SurfacePtr Surface::Create(int32_t width, int32_t height, int32_t bitsPerPixel) {
  if (bitsPerPixel == 24) bitsPerPixel = 32;
  if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 32) return nullptr;
  if (width <= 0 || height <= 0 || width > PICTURE_MAX_SIDE || height > PICTURE_MAX_SIDE) return nullptr;
  // Two sides within their limit can still give too large an area; the product is taken in 64 bits
  // so that it cannot wrap.
  if (int64_t{width} * height > PICTURE_MAX_PIXELS) return nullptr;
  // Rows are padded to a multiple of 4 bytes: 5 pixels at 16 bits are 10 bytes and get a pitch of
  // 12. Code that walks rows must step by pitch, not by width.
  int32_t pitch = (width * (bitsPerPixel / 8) + 3) & ~3;
  size_t bytes = static_cast<size_t>(pitch) * static_cast<size_t>(height);
  // Zeroed memory is black at all three depths. As black is also the default key, a new surface is
  // wholly transparent to a keyed blit until something is drawn on it.
  auto* mem = static_cast<uint8_t*>(std::calloc(bytes, 1));
  if (!mem) return nullptr;
  SurfacePtr s(new Surface());
  s->width_ = width;
  s->height_ = height;
  s->bpp_ = bitsPerPixel;
  s->pitch_ = pitch;
  s->pixels_ = mem;
  g_liveBytes += static_cast<int64_t>(bytes);
  return s;
}

SurfacePtr Surface::FromXRGB(int32_t width, int32_t height, const uint32_t* xrgb, int32_t bitsPerPixel) {
  SurfacePtr s = Create(width, height, bitsPerPixel);
  // Without pixel data the caller still gets the surface, all black.
  if (!s || !xrgb) return s;
  for (int32_t y = 0; y < height; y++) {
    const uint32_t* in = xrgb + static_cast<ptrdiff_t>(width) * y;
    uint8_t* row = s->pixels_ + static_cast<ptrdiff_t>(s->pitch_) * y;
    switch (s->bpp_) {
      case 8:
        for (int32_t x = 0; x < width; x++) row[x] = static_cast<uint8_t>(rgbTo332(in[x]));
        break;
      case 16: {
        auto* r16 = reinterpret_cast<uint16_t*>(row);
        for (int32_t x = 0; x < width; x++) r16[x] = static_cast<uint16_t>(rgbTo565(in[x]));
        break;
      }
      default: {
        auto* r32 = reinterpret_cast<uint32_t*>(row);
        // Clears the unused top byte, which key comparison relies on.
        for (int32_t x = 0; x < width; x++) r32[x] = in[x] & 0xFFFFFF;
      }
    }
  }
  return s;
}

Surface::~Surface() {
  if (pixels_) {
    g_liveBytes -= static_cast<int64_t>(pitch_) * height_;
    std::free(pixels_);
  }
}

int64_t Surface::LiveBytes() { return g_liveBytes.load(); }

uint32_t Surface::MapRGB(uint32_t rgb) const { return mapRGB(bpp_, rgb); }
uint32_t Surface::UnmapRGB(uint32_t raw) const { return unmapRGB(bpp_, raw); }

uint32_t Surface::GetPixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const uint8_t* row = pixels_ + static_cast<ptrdiff_t>(pitch_) * y;
  switch (bpp_) {
    case 8: return row[x];
    case 16: return reinterpret_cast<const uint16_t*>(row)[x];
    default: return reinterpret_cast<const uint32_t*>(row)[x];
  }
}

void Surface::SetPixel(int32_t x, int32_t y, uint32_t raw) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* row = pixels_ + static_cast<ptrdiff_t>(pitch_) * y;
  switch (bpp_) {
    case 8: row[x] = static_cast<uint8_t>(raw); break;
    case 16: reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(raw); break;
    default: reinterpret_cast<uint32_t*>(row)[x] = raw & 0xFFFFFF;
  }
}

void Surface::SetColorKey(uint32_t low, uint32_t high, bool colorSpace) {
  keyLowRGB_ = low & 0xFFFFFF;
  keyHighRGB_ = high & 0xFFFFFF;
  // A single key is compared after reduction to this depth. At 16 bits the key 0xFF8040 is 0xFC08,
  // so every colour that reduces to 0xFC08 is transparent too.
  keyRaw_ = mapRGB(bpp_, keyLowRGB_);
  keyMode_ = colorSpace ? KeyRange : KeySingle;
}

// Only the mode changes; blits then ignore their key flag for this surface until SetColorKey is
// called again.
void Surface::ClearColorKey() { keyMode_ = KeyNone; }

bool Surface::isKeyed(uint32_t raw) const {
  switch (keyMode_) {
    case KeySingle: return raw == keyRaw_;
    // The range is tested on the expanded colour: a 16-bit 0xFC08 counts as 0xFF8242, so the
    // limits must enclose that value.
    case KeyRange: return inRange(unmapRGB(bpp_, raw), keyLowRGB_, keyHighRGB_);
    default: return false;
  }
}

int32_t Surface::BltFast(int32_t x, int32_t y, const Surface* src, const Rect* srcRect, uint32_t flags) {
  if (!src) return DDERR_INVALIDPARAMS;
  Rect sr = srcRect ? *srcRect : src->Bounds();
  if (!rectInside(sr, src->width_, src->height_)) return DDERR_INVALIDRECT;
  int32_t w = sr.right - sr.left, h = sr.bottom - sr.top;
  // The far edges are capped at INT32_MAX instead of wrapping to a negative number; a capped edge
  // then fails the check against the surface size.
  Rect dr{x, y, static_cast<int32_t>(int64_t{x} + w > INT32_MAX ? INT32_MAX : x + w),
          static_cast<int32_t>(int64_t{y} + h > INT32_MAX ? INT32_MAX : y + h)};
  if (!rectInside(dr, width_, height_)) return DDERR_INVALIDRECT;
  bool keyed = (flags & DDBLTFAST_SRCCOLORKEY) && src->keyMode_ != KeyNone;
  // Computed only after both rectangles have passed, so the pointers stay inside the pixel memory.
  const uint8_t* s = src->pixels_ + static_cast<ptrdiff_t>(src->pitch_) * sr.top + sr.left * src->BytesPerPixel();
  uint8_t* d = pixels_ + static_cast<ptrdiff_t>(pitch_) * y + x * BytesPerPixel();
  // The typed loops need equal depths and a single key value; the other cases go pixel by pixel.
  if (src->bpp_ != bpp_ || (keyed && src->keyMode_ == KeyRange)) {
    SurfaceBlitter::copyGeneral(*src, sr.left, sr.top, *this, x, y, w, h, keyed);
  } else if (!keyed) {
    // Only a move down needs the reverse row order. Moving up is right from the top, and a
    // sideways move within a row is left to memmove.
    if (src == this && dr.top > sr.top) {
      // Overlapping rows moving down: copy from the bottom up.
      for (int32_t r = h - 1; r >= 0; r--)
        std::memmove(d + static_cast<ptrdiff_t>(pitch_) * r, s + static_cast<ptrdiff_t>(pitch_) * r,
                     static_cast<size_t>(w * BytesPerPixel()));
    } else {
      SurfaceBlitter::copyOpaque(s, src->pitch_, d, pitch_, w * BytesPerPixel(), h);
    }
  } else if (src == this) {
    // A keyed copy within one surface goes through a copy of the source.
    std::vector<uint8_t> tmp(static_cast<size_t>(w * BytesPerPixel()) * static_cast<size_t>(h));
    int32_t tp = w * BytesPerPixel();
    // The temporary rows are packed without padding, so their pitch is tp. Without this copy, an
    // overlapping blit would read pixels it had already written.
    SurfaceBlitter::copyOpaque(s, pitch_, tmp.data(), tp, tp, h);
    switch (bpp_) {
      case 8: SurfaceBlitter::copyKeyed<uint8_t>(tmp.data(), tp, d, pitch_, w, h, static_cast<uint8_t>(keyRaw_)); break;
      case 16: SurfaceBlitter::copyKeyed<uint16_t>(tmp.data(), tp, d, pitch_, w, h, static_cast<uint16_t>(keyRaw_)); break;
      default: SurfaceBlitter::copyKeyed<uint32_t>(tmp.data(), tp, d, pitch_, w, h, keyRaw_);
    }
  } else {
    switch (bpp_) {
      case 8: SurfaceBlitter::copyKeyed<uint8_t>(s, src->pitch_, d, pitch_, w, h, static_cast<uint8_t>(src->keyRaw_)); break;
      case 16:
        SurfaceBlitter::copyKeyed<uint16_t>(s, src->pitch_, d, pitch_, w, h, static_cast<uint16_t>(src->keyRaw_));
        break;
      default: SurfaceBlitter::copyKeyed<uint32_t>(s, src->pitch_, d, pitch_, w, h, src->keyRaw_);
    }
  }
  return DD_OK;
}

int32_t Surface::Blt(const Rect* dstRect, const Surface* src, const Rect* srcRect, uint32_t flags) {
  if (!src) return DDERR_INVALIDPARAMS;
  Rect sr = srcRect ? *srcRect : src->Bounds();
  Rect dr = dstRect ? *dstRect : Bounds();
  if (!rectInside(sr, src->width_, src->height_) || !rectInside(dr, width_, height_)) return DDERR_INVALIDRECT;
  bool keyed = (flags & DDBLT_KEYSRC) && src->keyMode_ != KeyNone;
  int32_t sw = sr.right - sr.left, sh = sr.bottom - sr.top;
  int32_t dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  // The key flags of the two calls are different bits, so the decision is translated rather than
  // the flags passed on.
  if (sw == dw && sh == dh && src != this)
    return BltFast(dr.left, dr.top, src, &sr, keyed ? DDBLTFAST_SRCCOLORKEY : DDBLTFAST_NOCOLORKEY);

  // The same surface on both sides (or another depth, or a range key):
  // stretch from a private copy of the source area.
  SurfacePtr holder;
  const Surface* from = src;
  Rect fr = sr;
  // A range key alone needs no copy: another surface of the same depth is read in place.
  if (src == this || src->bpp_ != bpp_) {
    holder = Create(sw, sh, bpp_);
    if (!holder) return DDERR_OUTOFMEMORY;
    // Copied without the key, so that keyed pixels keep their colour and can still be recognised
    // during the stretch.
    SurfaceBlitter::copyGeneral(*src, sr.left, sr.top, *holder, 0, 0, sw, sh, false);
    holder->keyMode_ = src->keyMode_;
    holder->keyLowRGB_ = src->keyLowRGB_;
    holder->keyHighRGB_ = src->keyHighRGB_;
    // The raw key has to be worked out again, because the holder has this surface's depth and not
    // the source's.
    holder->keyRaw_ = mapRGB(bpp_, src->keyLowRGB_);
    from = holder.get();
    fr = Rect{0, 0, sw, sh};
  }
  // Samples the same pixel centres as stretch, but asks isKeyed for each pixel. The source has
  // this surface's depth by now, so raw values are stored unchanged.
  if (keyed && from->keyMode_ == KeyRange) {
    for (int32_t y = 0; y < dh; y++) {
      int32_t sy = fr.top + static_cast<int32_t>((int64_t{2} * y + 1) * sh / (int64_t{2} * dh));
      for (int32_t x = 0; x < dw; x++) {
        int32_t sx = fr.left + static_cast<int32_t>((int64_t{2} * x + 1) * sw / (int64_t{2} * dw));
        uint32_t p = from->GetPixel(sx, sy);
        if (!from->isKeyed(p)) SetPixel(dr.left + x, dr.top + y, p);
      }
    }
    return DD_OK;
  }
  switch (bpp_) {
    case 8:
      SurfaceBlitter::stretch<uint8_t>(from->pixels_, from->pitch_, fr, pixels_, pitch_, dr, keyed,
                                       static_cast<uint8_t>(from->keyRaw_));
      break;
    case 16:
      SurfaceBlitter::stretch<uint16_t>(from->pixels_, from->pitch_, fr, pixels_, pitch_, dr, keyed,
                                        static_cast<uint16_t>(from->keyRaw_));
      break;
    default: SurfaceBlitter::stretch<uint32_t>(from->pixels_, from->pitch_, fr, pixels_, pitch_, dr, keyed, from->keyRaw_);
  }
  return DD_OK;
}

int32_t Surface::BltColorFill(const Rect* rect, uint32_t raw) {
  Rect r = rect ? *rect : Bounds();
  if (!rectInside(r, width_, height_)) return DDERR_INVALIDRECT;
  // A value whose bytes are all alike (black above all: every frame starts
  // with a clear) goes to memset, row by row or in one run for whole rows.
  int32_t bp = BytesPerPixel();
  uint32_t v = bpp_ == 32 ? (raw & 0xFFFFFF) : bpp_ == 16 ? (raw & 0xFFFF) : (raw & 0xFF);
  uint8_t b0 = static_cast<uint8_t>(v);
  // At 32 bits only zero qualifies, since the top byte is always zero. At 16 bits a value such as
  // 0x5A5A does.
  bool sameBytes = bpp_ == 8 || (bpp_ == 16 && (v >> 8) == b0) || (bpp_ == 32 && v == 0);
  if (sameBytes) {
    size_t rowBytes = static_cast<size_t>(r.right - r.left) * static_cast<size_t>(bp);
    uint8_t* first = pixels_ + static_cast<ptrdiff_t>(pitch_) * r.top + r.left * bp;
    // Equal only when the rectangle spans the full width and rows have no padding, so the rows lie
    // end to end in memory.
    if (rowBytes == static_cast<size_t>(pitch_)) {
      std::memset(first, b0, rowBytes * static_cast<size_t>(r.bottom - r.top));
    } else {
      for (int32_t y = r.top; y < r.bottom; y++) std::memset(first + static_cast<ptrdiff_t>(pitch_) * (y - r.top), b0, rowBytes);
    }
    return DD_OK;
  }
  switch (bpp_) {
    case 8: SurfaceBlitter::fill<uint8_t>(pixels_, pitch_, r, static_cast<uint8_t>(raw)); break;
    case 16: SurfaceBlitter::fill<uint16_t>(pixels_, pitch_, r, static_cast<uint16_t>(raw)); break;
    default: SurfaceBlitter::fill<uint32_t>(pixels_, pitch_, r, raw & 0xFFFFFF);
  }
  return DD_OK;
}

// Bresenham's line in 64 bits, so that far-off end points cannot overflow. From (0, 0) to (3, 1)
// it sets (0, 0), (1, 0) and (2, 1). Equal end points draw nothing.
int32_t Surface::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // GDI colours are BGR; our pixels want 0xRRGGBB.
  uint32_t c = foreColor_;
  uint32_t raw = mapRGB(bpp_, ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
  int64_t dx = std::llabs(int64_t{x2} - x1), dy = -std::llabs(int64_t{y2} - y1);
  int64_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1, err = dx + dy;
  int64_t x = x1, y = y1;
  // Bounded by the line's length; points outside the surface are skipped.
  for (int64_t n = 0; n < 100000; n++) {
    if (x == x2 && y == y2) break;
    if (x >= 0 && y >= 0 && x < width_ && y < height_) SetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), raw);
    // Taken before either step, so that both tests see the same error; when both hold, the line
    // moves diagonally.
    int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  return DD_OK;
}

void CopyThroughGreyDIB(Surface* src, int32_t width, int32_t height, Surface* dst) {
  if (!src || !dst || width <= 0 || height <= 0) return;
  int32_t w = std::min({width, src->Width(), dst->Width()});
  int32_t h = std::min({height, src->Height(), dst->Height()});
  for (int32_t y = 0; y < h; y++)
    for (int32_t x = 0; x < w; x++) {
      // Each pixel is read before the same position is written, so src and dst may be one surface.
      // The colours 10, 20 and 32 give 63 / 3 = 21.
      uint32_t rgb = src->GetPixelRGB(x, y);
      // The nearest of the 256 greys to (r, g, b) is their rounded mean.
      uint32_t g = (((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) + 1) / 3;
      dst->SetPixel(x, y, dst->MapRGB((g << 16) | (g << 8) | g));
    }
}

}  // namespace kvt
