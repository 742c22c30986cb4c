/*
 * Renders pictures into a pixel array in memory and writes them as uncompressed 24-bit bitmaps.
 * Shapes and text work out an alpha per pixel and pass it to Blend, which mixes through Mix and
 * stores through Set, so clipping to the canvas rests on Get and Set. Stored pixels are 0xRRGGBB
 * with a zero top byte. Save and WriteBmp both end in WriteBmp24, which builds the whole file in a
 * string before it opens the output.
 */
#include "tools/datagen/bmp_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kvt::datagen {

namespace {
// Shifting the low byte out first gives the little-endian layout of a BMP on any host.
void put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}
uint32_t ch(uint32_t c, int s) { return (c >> s) & 0xFF; }
}  // namespace

// Mixes the three channels separately. Clamping t keeps each result within 0..255, so no channel
// spills into its neighbour: 0 to 255 at t 0.5 gives 127.5, rounded to 128.
uint32_t Mix(uint32_t a, uint32_t b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  uint32_t out = 0;
  for (int s = 0; s <= 16; s += 8) {
    double v = ch(a, s) + (static_cast<double>(ch(b, s)) - ch(a, s)) * t;
    out |= static_cast<uint32_t>(std::lround(v)) << s;
  }
  return out;
}

bool WriteBmp24(const std::string& path, int32_t width, int32_t height, const uint32_t* xrgb, int32_t stride) {
  if (width <= 0 || height <= 0 || !xrgb) return false;
  // Rows are padded to a multiple of four bytes: width 5 needs 15 bytes, and (15 + 3) & ~3 makes
  // 16.
  uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  uint32_t dataSize = rowBytes * static_cast<uint32_t>(height);
  std::string f = "BM";
  // Pixels start at byte 54, after a 14-byte file header and a 40-byte info header.
  put32(f, 54 + dataSize);
  put32(f, 0);
  put32(f, 54);
  put32(f, 40);
  put32(f, static_cast<uint32_t>(width));
  // A positive height means the bottom row is stored first, hence the loop below counting y down.
  put32(f, static_cast<uint32_t>(height));
  put16(f, 1);
  put16(f, 24);
  put32(f, 0);
  put32(f, dataSize);
  put32(f, 2835);
  put32(f, 2835);
  put32(f, 0);
  put32(f, 0);
  for (int32_t y = height - 1; y >= 0; y--) {
    const uint32_t* row = xrgb + static_cast<ptrdiff_t>(stride) * y;
    size_t start = f.size();
    for (int32_t x = 0; x < width; x++) {
      f += static_cast<char>(row[x] & 0xFF);
      f += static_cast<char>((row[x] >> 8) & 0xFF);
      f += static_cast<char>((row[x] >> 16) & 0xFF);
    }
    while (f.size() - start < rowBytes) f += '\0';
  }
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  bool ok = std::fwrite(f.data(), 1, f.size(), out) == f.size();
  // The close is evaluated first so that it also happens after a short write; its own failure
  // counts too, since buffered data may only reach the disk there.
  return std::fclose(out) == 0 && ok;
}

Canvas::Canvas(int32_t width, int32_t height, uint32_t fill)
    : w_(width), h_(height), px_(static_cast<size_t>(width) * static_cast<size_t>(height), fill & 0xFFFFFF) {}

uint32_t Canvas::Get(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
  return px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)];
}

void Canvas::Set(int32_t x, int32_t y, uint32_t rgb) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)] = rgb & 0xFFFFFF;
}

void Canvas::Blend(int32_t x, int32_t y, uint32_t rgb, int32_t alpha) {
  if (alpha <= 0) return;
  if (alpha >= 255) return Set(x, y, rgb);
  Set(x, y, Mix(Get(x, y), rgb, alpha / 255.0));
}

void Canvas::Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t rgb, int32_t alpha) {
  for (int32_t y = std::max(0, y0); y < std::min(h_, y1); y++)
    for (int32_t x = std::max(0, x0); x < std::min(w_, x1); x++) Blend(x, y, rgb, alpha);
}

void Canvas::VGradient(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t top, uint32_t bottom, int32_t alpha) {
  for (int32_t y = y0; y < y1; y++) {
    // Dividing by the row count less one makes the last row exactly bottom; a single row takes top
    // and avoids dividing by zero.
    uint32_t c = Mix(top, bottom, y1 - y0 > 1 ? static_cast<double>(y - y0) / (y1 - y0 - 1) : 0.0);
    Fill(x0, y, x1, y + 1, c, alpha);
  }
}

void Canvas::HGradient(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t left, uint32_t right, int32_t alpha) {
  for (int32_t x = x0; x < x1; x++) {
    uint32_t c = Mix(left, right, x1 - x0 > 1 ? static_cast<double>(x - x0) / (x1 - x0 - 1) : 0.0);
    Fill(x, y0, x + 1, y1, c, alpha);
  }
}

namespace {
// Coverage of pixel (x, y) by a rounded rectangle, by 4x4 samples.
double roundCoverage(double x, double y, double x0, double y0, double x1, double y1, double r) {
  int in = 0;
  for (int sy = 0; sy < 4; sy++)
    for (int sx = 0; sx < 4; sx++) {
      double px = x + (sx + 0.5) / 4, py = y + (sy + 0.5) / 4;
      if (px < x0 || px > x1 || py < y0 || py > y1) continue;
      // The nearest point of the rectangle inset by r. Beside a straight edge only one axis
      // differs, by at most r, so only corner samples can fail. r must not exceed half of either
      // side, because clamp needs ordered bounds.
      double cx = std::clamp(px, x0 + r, x1 - r), cy = std::clamp(py, y0 + r, y1 - r);
      if ((px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r) in++;
    }
  return in / 16.0;
}
}  // namespace

void Canvas::RoundRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t radius, uint32_t top, uint32_t bottom,
                       int32_t alpha) {
  for (int32_t y = y0; y < y1; y++) {
    uint32_t c = Mix(top, bottom, y1 - y0 > 1 ? static_cast<double>(y - y0) / (y1 - y0 - 1) : 0.0);
    for (int32_t x = x0; x < x1; x++) {
      double cov = roundCoverage(x, y, x0, y0, x1, y1, radius);
      Blend(x, y, c, static_cast<int32_t>(std::lround(alpha * cov)));
    }
  }
}

// Subtracts the coverage of the same shape shrunk by one pixel, which leaves a ring one pixel
// wide; inside it the difference is 0 and Blend returns at once.
void Canvas::RoundFrame(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t radius, uint32_t rgb, int32_t alpha) {
  for (int32_t y = y0; y < y1; y++)
    for (int32_t x = x0; x < x1; x++) {
      double outer = roundCoverage(x, y, x0, y0, x1, y1, radius);
      double inner = roundCoverage(x, y, x0 + 1, y0 + 1, x1 - 1, y1 - 1, std::max(0, radius - 1));
      Blend(x, y, rgb, static_cast<int32_t>(std::lround(alpha * std::max(0.0, outer - inner))));
    }
}

void Canvas::Disc(double cx, double cy, double r, uint32_t rgb, int32_t alpha) {
  // The extra pixel on each side covers the fraction lost when the cast truncates.
  for (int32_t y = static_cast<int32_t>(cy - r - 1); y <= static_cast<int32_t>(cy + r + 1); y++)
    for (int32_t x = static_cast<int32_t>(cx - r - 1); x <= static_cast<int32_t>(cx + r + 1); x++) {
      int in = 0;
      for (int sy = 0; sy < 4; sy++)
        for (int sx = 0; sx < 4; sx++) {
          double px = x + (sx + 0.5) / 4 - cx, py = y + (sy + 0.5) / 4 - cy;
          if (px * px + py * py <= r * r) in++;
        }
      Blend(x, y, rgb, alpha * in / 16);
    }
}

namespace {
Font MakeFont(float points, bool bold, const char* face) {
  Font f;
  f.name = face;
  f.size = points;
  f.bold = bold;
  return f;
}

// The 1x1 surface exists only to carry the font. Without it the outputs stay untouched, so callers
// set them to 0 beforehand.
bool MeasureText(const std::string& utf8, const Font& f, int32_t& tw, int32_t& th) {
  SurfacePtr probe = Surface::Create(1, 1, 32);
  if (!probe) return false;
  probe->SetFont(f);
  tw = th = 0;
  return probe->TextExtent(utf8, &tw, &th);
}
}  // namespace

int32_t Canvas::Text(int32_t x, int32_t y, const std::string& utf8, uint32_t rgb, float points, bool bold, int align,
                     const char* face) {
  const Font f = MakeFont(points, bold, face);
  // White on black through a scratch surface: the grey level is the
  // glyph's coverage, laid over the canvas in the wanted colour.
  int32_t tw = 0, th = 0;
  if (!MeasureText(utf8, f, tw, th) || tw <= 0 || th <= 0) return 0;
  SurfacePtr s = Surface::Create(tw, th, 32);
  if (!s) return 0;
  s->SetFont(f);
  s->SetForeColor(RGB(255, 255, 255));
  s->SetFontBackColor(RGB(0, 0, 0));
  s->DrawText(0, 0, utf8);
  // With x 100 and a width of 30, centred text starts at 85 and right-aligned text at 70.
  int32_t left = align == 1 ? x - tw / 2 : align == 2 ? x - tw : x;
  for (int32_t ty = 0; ty < th; ty++)
    for (int32_t tx = 0; tx < tw; tx++) {
      uint32_t a = (s->GetPixelRGB(tx, ty) >> 8) & 0xFF;
      Blend(left + tx, y + ty, rgb, static_cast<int32_t>(a));
    }
  return tw;
}

// Only the height is needed here, as align 1 centres the width. Text larger than the box runs over
// its edges evenly instead of being cut.
void Canvas::TextInBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const std::string& utf8, uint32_t rgb,
                       float points, bool bold, const char* face) {
  int32_t tw = 0, th = 0;
  if (!MeasureText(utf8, MakeFont(points, bold, face), tw, th)) return;
  Text((x0 + x1) / 2, y0 + (y1 - y0 - th) / 2, utf8, rgb, points, bold, 1, face);
}

bool Canvas::Save(const std::string& path) const { return WriteBmp24(path, w_, h_, px_.data(), w_); }

bool WriteBmp(const std::string& path, const RgbImage& img) {
  // The pixel count must match the size exactly, or the writer would read past the array.
  if (img.w <= 0 || img.h <= 0 || img.px.size() != static_cast<size_t>(img.w) * img.h) return false;
  std::vector<uint32_t> xrgb(img.px.size());
  for (size_t i = 0; i < xrgb.size(); ++i) {
    const Rgb& p = img.px[i];
    xrgb[i] = (uint32_t{p.r} << 16) | (uint32_t{p.g} << 8) | p.b;
  }
  return WriteBmp24(path, img.w, img.h, xrgb.data(), img.w);
}

}  // namespace kvt::datagen
