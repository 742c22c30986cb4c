// Off-screen surfaces with the blit rules the drawing code was written
// against: colour-keyed fast blits that never stretch, stretching blits that
// may read and write the same surface, whole-blit rejection of bad
// rectangles, colour fill and text.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace kvt {

class Surface;
using SurfacePtr = std::shared_ptr<Surface>;

// left, top, right, bottom; right and bottom are exclusive.
struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Result codes of the surface and display calls (0 is success).
constexpr int32_t DD_OK = 0;
constexpr int32_t DDERR_INVALIDPARAMS = static_cast<int32_t>(0x80070057u);
constexpr int32_t DDERR_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);
constexpr int32_t DDERR_INVALIDRECT = static_cast<int32_t>(0x88760096u);
constexpr int32_t DDERR_INVALIDOBJECT = static_cast<int32_t>(0x88760082u);
constexpr int32_t DDERR_SURFACELOST = static_cast<int32_t>(0x887601C2u);
constexpr int32_t DDERR_NOEXCLUSIVEMODE = static_cast<int32_t>(0x887602E1u);
constexpr int32_t DDERR_WRONGMODE = static_cast<int32_t>(0x8876024Bu);

// BltFast flags.
constexpr uint32_t DDBLTFAST_NOCOLORKEY = 0x0;
constexpr uint32_t DDBLTFAST_SRCCOLORKEY = 0x1;
constexpr uint32_t DDBLTFAST_WAIT = 0x10;
// Blt flags.
constexpr uint32_t DDBLT_KEYSRC = 0x8000;
constexpr uint32_t DDBLT_WAIT = 0x1000000;

// A GDI colour: red in the low byte, blue in the third.
constexpr uint32_t RGB(int r, int g, int b) {
  return (static_cast<uint32_t>(r) & 0xFF) | ((static_cast<uint32_t>(g) & 0xFF) << 8) |
         ((static_cast<uint32_t>(b) & 0xFF) << 16);
}

// A text face as the windows name it; resolved through fontconfig with a
// Japanese fallback.
struct Font {
  std::string name = "MS UI Gothic";
  float size = 9.0f;  // points at 96 dpi
  bool bold = false;
  bool italic = false;
};

class Surface {
 public:
  // A width x height surface at 8 (3-3-2 palette), 16 (RGB565) or 32 bits
  // (XRGB8888); 24 is kept as 32. Nothing for an empty or oversized size or
  // another depth.
  static SurfacePtr Create(int32_t width, int32_t height, int32_t bitsPerPixel);
  // A surface at the given depth holding 0xRRGGBB pixels (row after row).
  static SurfacePtr FromXRGB(int32_t width, int32_t height, const uint32_t* xrgb, int32_t bitsPerPixel);

  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t BitsPerPixel() const { return bpp_; }
  int32_t BytesPerPixel() const { return bpp_ / 8; }
  int32_t Pitch() const { return pitch_; }
  uint8_t* Pixels() { return pixels_; }
  const uint8_t* Pixels() const { return pixels_; }
  Rect Bounds() const { return Rect{0, 0, width_, height_}; }

  // 0xRRGGBB to this surface's raw pixel value and back.
  uint32_t MapRGB(uint32_t rgb) const;
  uint32_t UnmapRGB(uint32_t raw) const;
  // Raw pixel access (no effect / 0 outside the surface).
  uint32_t GetPixel(int32_t x, int32_t y) const;
  void SetPixel(int32_t x, int32_t y, uint32_t raw);
  uint32_t GetPixelRGB(int32_t x, int32_t y) const { return UnmapRGB(GetPixel(x, y)); }

  // Source colour key, given as 0xRRGGBB and kept in the surface's format.
  // Without colorSpace only low counts; with it every pixel whose red, green
  // and blue each lie within low..high is transparent. A new surface has
  // black as its key.
  void SetColorKey(uint32_t low, uint32_t high, bool colorSpace = false);
  void ClearColorKey();
  bool HasColorKey() const { return keyMode_ != KeyNone; }

  // Copies srcRect of src to (x, y) without stretching; rejected whole
  // (DDERR_INVALIDRECT) when either rectangle is inverted, empty or not
  // wholly inside its surface. nullptr srcRect means the whole source.
  int32_t BltFast(int32_t x, int32_t y, const Surface* src, const Rect* srcRect, uint32_t flags);
  int32_t BltFast(int32_t x, int32_t y, const SurfacePtr& src, const Rect* srcRect, uint32_t flags) {
    return BltFast(x, y, src.get(), srcRect, flags);
  }
  // Stretches srcRect of src onto dstRect (nearest neighbour); src may be
  // this surface. nullptr rectangles mean the whole surface.
  int32_t Blt(const Rect* dstRect, const Surface* src, const Rect* srcRect, uint32_t flags);
  int32_t Blt(const Rect* dstRect, const SurfacePtr& src, const Rect* srcRect, uint32_t flags) {
    return Blt(dstRect, src.get(), srcRect, flags);
  }
  // Fills rect (nullptr: everything) with a raw pixel value.
  int32_t BltColorFill(const Rect* rect, uint32_t raw);

  // Text and line state, as on a device context. Colours are GDI colours.
  void SetForeColor(uint32_t colorref) { foreColor_ = colorref; }
  void SetFontBackColor(uint32_t colorref) { fontBackColor_ = colorref; }
  void SetFontTransparency(bool transparent) { fontTransparent_ = transparent; }
  void SetFillStyle(int32_t style) { fillStyle_ = style; }
  void SetFillColor(uint32_t colorref) { fillColor_ = colorref; }
  void SetFont(const Font& font) { font_ = font; }
  const Font& GetFont() const { return font_; }
  uint32_t ForeColor() const { return foreColor_; }
  // Writes text with its cell's top-left at (x, y): opaque cells in the
  // font background colour unless the font is transparent; clipped to the
  // surface. useCurrentPosition is accepted and ignored.
  int32_t DrawText(int32_t x, int32_t y, const std::string& utf8, bool useCurrentPosition = false);
  // Width and height in pixels of the text's cell in the current font;
  // false (and 0 x 0) when no font can be had.
  bool TextExtent(const std::string& utf8, int32_t* width, int32_t* height) const;
  // A one-pixel line in the fore colour, the end point left out.
  int32_t DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

  // Bytes held by all live surfaces (the display's "used video memory").
  static int64_t LiveBytes();

 private:
  Surface() = default;
  enum KeyMode : uint8_t { KeyNone, KeySingle, KeyRange };

  int32_t width_ = 0, height_ = 0, bpp_ = 0, pitch_ = 0;
  uint8_t* pixels_ = nullptr;
  KeyMode keyMode_ = KeySingle;
  uint32_t keyRaw_ = 0;
  uint32_t keyLowRGB_ = 0, keyHighRGB_ = 0;
  uint32_t foreColor_ = 0, fontBackColor_ = 0, fillColor_ = 0;
  int32_t fillStyle_ = 1;
  bool fontTransparent_ = false;
  Font font_;

  bool isKeyed(uint32_t raw) const;
  friend struct SurfaceBlitter;
};

// Copies the width x height picture at (0, 0) of src onto (0, 0) of dst in
// grey levels (a 256-grey palette, each colour to its nearest grey). src and
// dst may be the same surface; a size outside either surface is cut to it.
void CopyThroughGreyDIB(Surface* src, int32_t width, int32_t height, Surface* dst);

}  // namespace kvt
