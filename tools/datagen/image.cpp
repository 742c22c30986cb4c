/*
 * Draws shapes and copies pixel rectangles in an Image of 0xRRGGBB values stored row by row. The
 * antialiased shapes each hand Shade a signed distance function; Shade turns distance into
 * coverage, asks the Paint for a colour at the pixel centre and passes both to Blend or Add. Glow
 * bypasses Shade and calls Add with its own falloff. Pixel access is bounds-checked, so shapes and
 * copies may overhang the picture and are clipped.
 */
#include "tools/datagen/image.h"

#include <algorithm>
#include <cmath>

namespace kvt::datagen {

// k above 1 brightens until Rgb clamps a channel: 200 at k = 1.5 gives 300, stored as 255.
uint32_t Scale(uint32_t c, double k) {
  return Rgb(static_cast<int>(std::lround(R(c) * k)), static_cast<int>(std::lround(G(c) * k)),
             static_cast<int>(std::lround(B(c) * k)));
}

uint32_t Hsv(double h, double s, double v) {
  // Hue wraps, so callers may pass 1.8 for 0.8 or -0.25 for 0.75.
  h = h - std::floor(h);
  double r = 0, g = 0, b = 0;
  // Picks one of six hue sectors; % 6 catches a tiny negative hue whose wrapped value rounds to
  // 1.0. Hue 0.55 gives 3.3, so sector 3 with f = 0.3; with s = 0.55 and v = 1 the result is (114,
  // 212, 255).
  int i = static_cast<int>(h * 6) % 6;
  double f = h * 6 - std::floor(h * 6);
  double p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
  switch (i) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
  }
  return Rgb(static_cast<int>(r * 255), static_cast<int>(g * 255), static_cast<int>(b * 255));
}

Paint VGradient(uint32_t top, uint32_t bottom, double y0, double y1) {
  // Captures by value, since the Paint outlives this call. An empty or reversed range yields the
  // top colour instead of dividing by zero.
  return [=](double, double y) { return Mix(top, bottom, y1 > y0 ? (y - y0) / (y1 - y0) : 0); };
}

Image::Image(int width, int height, uint32_t fill)
    : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}

void Image::Blend(int x, int y, uint32_t c, double a) {
  if (!Inside(x, y) || a <= 0) return;
  uint32_t& d = px[static_cast<size_t>(y) * w + x];
  d = a >= 1 ? c : Mix(d, c, a);
}

void Image::Add(int x, int y, uint32_t c, double a) {
  if (!Inside(x, y) || a <= 0) return;
  uint32_t& d = px[static_cast<size_t>(y) * w + x];
  // Each contribution is truncated before adding, so very faint light leaves the pixel unchanged;
  // Rgb stops the sum at 255.
  d = Rgb(R(d) + static_cast<int>(R(c) * a), G(d) + static_cast<int>(G(c) * a), B(d) + static_cast<int>(B(c) * a));
}

void Image::Fill(int x, int y, int width, int height, uint32_t c) {
  for (int j = y; j < y + height; ++j)
    for (int i = x; i < x + width; ++i) Set(i, j, c);
}

void Image::FillPaint(int x, int y, int width, int height, const Paint& p) {
  for (int j = y; j < y + height; ++j)
    for (int i = x; i < x + width; ++i) Set(i, j, p(i + 0.5, j + 0.5));
}

void Image::Paste(const Image& src, int x, int y) { PasteRect(src, 0, 0, src.w, src.h, x, y); }

void Image::PasteRect(const Image& src, int sx, int sy, int width, int height, int x, int y) {
  // Positions outside src leave the destination untouched, while black source pixels are copied,
  // unlike in PasteKeyed.
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i)
      if (src.Inside(sx + i, sy + j)) Set(x + i, y + j, src.Get(sx + i, sy + j));
}

void Image::PasteKeyed(const Image& src, int x, int y) {
  for (int j = 0; j < src.h; ++j)
    for (int i = 0; i < src.w; ++i) {
      uint32_t c = src.Get(i, j);
      if (c != 0) Set(x + i, y + j, c);
    }
}

Image Image::Crop(int x, int y, int width, int height) const {
  Image out(width, height);
  // Parts of the rectangle beyond this image stay 0 from the constructor's fill.
  out.PasteRect(*this, x, y, width, height, 0, 0);
  return out;
}

Image Image::MirrorX() const {
  Image out(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.Set(w - 1 - i, j, Get(i, j));
  return out;
}

void Image::Solidify(int x, int y, int width, int height) {
  for (int j = y; j < y + height; ++j)
    for (int i = x; i < x + width; ++i)
      if (Inside(i, j) && Get(i, j) == 0) Set(i, j, Rgb(1, 1, 1));
}

namespace {

// Coverage of a pixel from a signed distance (negative inside).
double Coverage(double d) { return std::clamp(0.5 - d, 0.0, 1.0); }

double RoundRectDistance(double px, double py, double x, double y, double w, double h, double r) {
  // Folds the point into one quadrant and measures from a box shrunk by r. For a 10 x 10 box with
  // r = 2, the centre gives -3 - 2 = -5 and the middle of an edge 2 - 2 = 0.
  double cx = x + w / 2, cy = y + h / 2;
  double qx = std::fabs(px - cx) - (w / 2 - r), qy = std::fabs(py - cy) - (h / 2 - r);
  double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - r;
}

template <class Dist>
void Shade(Image& img, double x0, double y0, double x1, double y1, Dist dist, const Paint& p, double alpha, bool add) {
  // The extra pixel on each side keeps the soft edge, which reaches half a pixel past the outline.
  int ix0 = static_cast<int>(std::floor(x0)) - 1, iy0 = static_cast<int>(std::floor(y0)) - 1;
  int ix1 = static_cast<int>(std::ceil(x1)) + 1, iy1 = static_cast<int>(std::ceil(y1)) + 1;
  for (int j = std::max(iy0, 0); j <= std::min(iy1, img.h - 1); ++j)
    for (int i = std::max(ix0, 0); i <= std::min(ix1, img.w - 1); ++i) {
      double cx = i + 0.5, cy = j + 0.5;
      double a = Coverage(dist(cx, cy)) * alpha;
      if (a <= 0) continue;
      if (add) img.Add(i, j, p(cx, cy), a);
      else img.Blend(i, j, p(cx, cy), a);
    }
}

}  // namespace

void FillRoundRect(Image& img, double x, double y, double w, double h, double r, const Paint& p, double alpha,
                   bool add) {
  // A radius over half the shorter side would make the inner box negative; at exactly half, the
  // short ends become semicircles.
  r = std::min({r, w / 2, h / 2});
  Shade(img, x, y, x + w, y + h, [&](double px, double py) { return RoundRectDistance(px, py, x, y, w, h, r); }, p,
        alpha, add);
}

void StrokeRoundRect(Image& img, double x, double y, double w, double h, double r, double thick, const Paint& p,
                     double alpha) {
  r = std::min({r, w / 2, h / 2});
  // The absolute distance makes a band reaching thick / 2 to either side of the outline, so the
  // bounds must grow beyond the shape.
  Shade(img, x - thick, y - thick, x + w + thick, y + h + thick,
        [&](double px, double py) { return std::fabs(RoundRectDistance(px, py, x, y, w, h, r)) - thick / 2; }, p,
        alpha, false);
}

void FillCircle(Image& img, double cx, double cy, double r, const Paint& p, double alpha, bool add) {
  Shade(img, cx - r, cy - r, cx + r, cy + r, [&](double px, double py) { return std::hypot(px - cx, py - cy) - r; },
        p, alpha, add);
}

void StrokeCircle(Image& img, double cx, double cy, double r, double thick, const Paint& p, double alpha, bool add) {
  double o = r + thick;
  Shade(img, cx - o, cy - o, cx + o, cy + o,
        [&](double px, double py) { return std::fabs(std::hypot(px - cx, py - cy) - r) - thick / 2; }, p, alpha, add);
}

void Capsule(Image& img, double ax, double ay, double bx, double by, double thick, const Paint& p, double alpha,
             bool add) {
  double t2 = thick / 2;
  double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  Shade(img, std::min(ax, bx) - t2, std::min(ay, by) - t2, std::max(ax, bx) + t2, std::max(ay, by) + t2,
        [&](double px, double py) {
          // Projects the pixel onto the line and clamps to its ends, which rounds them. From (0,
          // 0) to (10, 0), point (13, 4) gives t = 1.3, clamped to 1, and distance 5. A
          // zero-length line becomes a dot.
          double t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0;
          return std::hypot(px - (ax + t * dx), py - (ay + t * dy)) - t2;
        },
        p, alpha, add);
}

void Glow(Image& img, double cx, double cy, double r, uint32_t c, double strength) {
  for (int j = static_cast<int>(cy - r); j <= static_cast<int>(cy + r); ++j)
    for (int i = static_cast<int>(cx - r); i <= static_cast<int>(cx + r); ++i) {
      double d = std::hypot(i + 0.5 - cx, j + 0.5 - cy) / r;
      if (d >= 1) continue;
      // Squared falloff: halfway out, a quarter of the strength remains.
      double a = (1 - d) * (1 - d) * strength;
      img.Add(i, j, c, a);
    }
}

}  // namespace kvt::datagen
