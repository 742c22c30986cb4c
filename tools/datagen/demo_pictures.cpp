// The pictures of the demo songs: stage pictures, title cards, the frames
// of the background animations, flashes for the overlay layer and the
// pictures shown after a miss. All drawn from simple shapes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/datagen/demo_songs.h"

namespace kvt::datagen {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Col {
  double r = 0, g = 0, b = 0;
};

// The weight is clamped, so callers may pass ratios that stray a little outside 0..1, as the sun's
// first row does in DrawScene.
Col Mix(Col a, Col b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Rounds before clamping and clamps before narrowing: a channel that Add has pushed to 1.2 becomes
// 306 and then 255, where a bare cast to eight bits would wrap to a dark value.
Rgb ToRgb(Col c) {
  auto q = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v * 255.0), 0L, 255L)); };
  return {q(c.r), q(c.g), q(c.b)};
}

Col FromRgb(Rgb c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0}; }

// Adds light to a pixel.
void Add(Image& img, int x, int y, Col c, double a) {
  if (!img.In(x, y) || a <= 0) return;
  Col o = FromRgb(img.At(x, y));
  img.At(x, y) = ToRgb({o.r + c.r * a, o.g + c.g * a, o.b + c.b * a});
}

// Moves a pixel toward c: weight 1 replaces it, and 0 or less leaves it alone. Points outside the
// picture are ignored, which lets Disc, Rect and Text run over the edges without clipping of their
// own.
void Blend(Image& img, int x, int y, Col c, double a) {
  if (!img.In(x, y) || a <= 0) return;
  img.At(x, y) = ToRgb(Mix(FromRgb(img.At(x, y)), c, a));
}

// An anti-aliased glowing line: a bright core and a soft halo.
void GlowLine(Image& img, double x0, double y0, double x1, double y1, Col c, double width, double glow) {
  // The box holds every pixel the core or the halo can reach; the loops below cut it to the
  // picture, so a line may start or end far outside.
  const int minx = static_cast<int>(std::floor(std::min(x0, x1) - width - glow - 1));
  const int maxx = static_cast<int>(std::ceil(std::max(x0, x1) + width + glow + 1));
  const int miny = static_cast<int>(std::floor(std::min(y0, y1) - width - glow - 1));
  const int maxy = static_cast<int>(std::ceil(std::max(y0, y1) + width + glow + 1));
  const double dx = x1 - x0, dy = y1 - y0;
  // The lower bound keeps a line of zero length from dividing by zero; t is then 0 everywhere and
  // the line becomes a round dot.
  const double len2 = std::max(dx * dx + dy * dy, 1e-9);
  for (int y = std::max(0, miny); y <= std::min(img.h - 1, maxy); ++y) {
    for (int x = std::max(0, minx); x <= std::min(img.w - 1, maxx); ++x) {
      // t is the pixel's projection onto the line, 0 at the start and 1 at the end. Clamping it
      // makes d the distance to the segment and rounds off both ends.
      double t = ((x - x0) * dx + (y - y0) * dy) / len2;
      t = std::clamp(t, 0.0, 1.0);
      const double px = x0 + t * dx - x, py = y0 + t * dy - y;
      const double d = std::sqrt(px * px + py * py);
      double a = 0;
      if (d < width) a = 1.0;
      else if (d < width + 1) a = width + 1 - d;
      // The halo starts at 0.35 beside the core and falls linearly to nothing. With width 0.45 and
      // glow 2.5, a pixel at distance 1.7 gets 0.35 * (1 - 0.5) = 0.175. The larger of core and
      // halo counts, not their sum.
      if (glow > 0 && d < width + glow) a = std::max(a, 0.35 * (1.0 - (d - width) / glow));
      Add(img, x, y, c, a);
    }
  }
}

void Disc(Image& img, double cx, double cy, double r, Col c, double a = 1.0) {
  for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y) {
    for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x) {
      const double d = std::hypot(x - cx, y - cy);
      // The rim is softened over one pixel: for r = 2.5 the coverage is 1 at distance 2, a half at
      // 2.5 and 0 at 3.
      Blend(img, x, y, c, a * std::clamp(r - d + 0.5, 0.0, 1.0));
    }
  }
}

// Columns x1 and y1 are left out, so the blocks that Text puts side by side never overlap; an
// overlap would show wherever a is below 1.
void Rect(Image& img, int x0, int y0, int x1, int y1, Col c, double a = 1.0) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) Blend(img, x, y, c, a);
}

// A 5 x 7 pixel font for titles: capital letters, digits and a little
// punctuation.
const uint8_t* Glyph(char ch) {
  static const struct {
    char c;
    uint8_t rows[7];
  } font[] = {
      {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
      {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
      {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
      {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
      {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
      {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
      {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
      {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
      {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
      {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
      {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
      {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
      {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
      {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
      {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
      {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
      {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
      {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
      {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
      {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}}, {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
      {' ', {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& g : font) {
    if (g.c == ch) return g.rows;
  }
  // A character the table lacks is drawn as its last entry, the space, which therefore has to stay
  // at the end.
  return font[sizeof font / sizeof font[0] - 1].rows;
}

// Each character takes six columns, five of glyph and one of gap, and the gap after the last one
// is dropped: "MISS" at scale 9 is 4 * 54 - 9 = 207 pixels. An empty string gives -scale.
int TextWidth(const std::string& s, int scale) { return static_cast<int>(s.size()) * 6 * scale - scale; }

// Text with a dark drop shadow, so that it reads on any background.
void Text(Image& img, const std::string& s, int x, int y, int scale, Col c, bool shadow = true) {
  // Pass 0 is the shadow, pass 1 the text. The whole shadow goes first so that no letter's shadow
  // falls on its neighbour.
  for (int pass = shadow ? 0 : 1; pass < 2; ++pass) {
    const int off = pass == 0 ? std::max(1, scale / 2) : 0;
    const Col col = pass == 0 ? Col{0.05, 0.02, 0.08} : c;
    int cx = x;
    for (char ch : s) {
      // Lower case is folded to the capitals of the font. The cast to unsigned char is required,
      // since toupper is undefined for negative values.
      const uint8_t* rows = Glyph(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
      // Bit 0x10 is the leftmost of the five columns, and each set bit becomes a square of scale
      // by scale pixels.
      for (int r = 0; r < 7; ++r)
        for (int k = 0; k < 5; ++k)
          if (rows[r] & (0x10 >> k)) Rect(img, cx + k * scale + off, y + r * scale + off, cx + (k + 1) * scale + off, y + (r + 1) * scale + off, col);
      cx += 6 * scale;
    }
  }
}

// Text wider than the picture gets a negative x and loses about the same amount on both sides.
void CenteredText(Image& img, const std::string& s, int y, int scale, Col c) {
  Text(img, s, (img.w - TextWidth(s, scale)) / 2, y, scale, c);
}

struct Palette {
  Col skyTop, skyLow, sunTop, sunLow, grid, ground;
};

Palette PaletteOf(Theme t) {
  switch (t) {
    case Theme::Dusk: return {{0.02, 0.03, 0.16}, {0.30, 0.10, 0.45}, {0.95, 0.55, 0.90}, {0.45, 0.20, 0.85}, {0.20, 0.85, 1.0}, {0.02, 0.01, 0.07}};
    case Theme::Sunset: return {{0.10, 0.02, 0.22}, {0.95, 0.30, 0.45}, {1.0, 0.90, 0.35}, {1.0, 0.25, 0.55}, {1.0, 0.30, 0.85}, {0.06, 0.01, 0.09}};
    case Theme::Gold: return {{0.20, 0.05, 0.12}, {1.0, 0.55, 0.20}, {1.0, 1.0, 0.75}, {1.0, 0.60, 0.15}, {1.0, 0.85, 0.30}, {0.10, 0.03, 0.04}};
    case Theme::Night: return {{0.0, 0.0, 0.05}, {0.05, 0.08, 0.25}, {0.9, 0.9, 1.0}, {0.6, 0.7, 0.9}, {0.4, 0.6, 1.0}, {0.0, 0.0, 0.03}};
    case Theme::Cyan: return {{0.0, 0.04, 0.10}, {0.0, 0.25, 0.35}, {0.6, 1.0, 1.0}, {0.1, 0.6, 0.9}, {0.1, 0.95, 1.0}, {0.0, 0.03, 0.06}};
    case Theme::Magenta: return {{0.08, 0.0, 0.10}, {0.35, 0.0, 0.30}, {1.0, 0.6, 1.0}, {0.9, 0.1, 0.6}, {1.0, 0.2, 0.85}, {0.05, 0.0, 0.05}};
  }
  // Reached only for a value that no case names. Dusk has its own case, so the call goes one level
  // deep; removing that case would make it recurse without end.
  return PaletteOf(Theme::Dusk);
}

// The horizon scene: a sky, a striped sun, mountains and a perspective
// grid that moves toward the viewer by phase (0..1, one grid row).
void DrawScene(Image& img, Theme theme, double phase) {
  const Palette p = PaletteOf(theme);
  const int w = img.w, h = img.h;
  // All heights below are shares of the picture's size, so the same scene serves the 256 x 256
  // frames and the 640 x 480 stage picture. At height 256 the horizon is at 148.48.
  const double horizon = h * 0.58;
  for (int y = 0; y < h; ++y) {
    // The exponent holds the upper colour for longer: halfway down the sky the mix is only
    // 0.5^1.6, about 0.33.
    const Col row = y < horizon ? Mix(p.skyTop, p.skyLow, std::pow(y / horizon, 1.6)) : p.ground;
    for (int x = 0; x < w; ++x) img.At(x, y) = ToRgb(row);
  }
  // Sun, its lower half cut by bands that thicken toward the horizon.
  const double sr = h * 0.22, scx = w * 0.5, scy = horizon - sr * 0.35;
  // The centre sits 0.35 of a radius above the horizon and drawing stops there, so the sun looks
  // partly set.
  for (int y = static_cast<int>(scy - sr - 1); y < static_cast<int>(horizon); ++y) {
    const double v = (y - (scy - sr)) / (2 * sr);
    if (y > scy) {
      // band is the position within one stripe, 0.16 of the radius high (about 9 pixels at height
      // 256). The first part of each stripe is skipped and shows the sky; that part grows from
      // 0.22 of the stripe at the centre to about 0.4 at the horizon.
      const double band = std::fmod((y - scy) / (sr * 0.16) + 1e-6, 1.0);
      const double gap = 0.22 + 0.5 * (y - scy) / sr;
      if (band < gap) continue;
    }
    for (int x = static_cast<int>(scx - sr - 1); x <= static_cast<int>(scx + sr + 1); ++x) {
      const double d = std::hypot(x - scx, y - scy);
      Blend(img, x, y, Mix(p.sunTop, p.sunLow, v), std::clamp(sr - d + 0.5, 0.0, 1.0));
    }
  }
  // Mountains: two ridges of overlapping peaks.
  for (int layer = 0; layer < 2; ++layer) {
    // The first ridge takes more of the sky's colour and so looks further away; the second is
    // darker and drawn over it.
    const Col mc = Mix(p.ground, p.skyLow, layer == 0 ? 0.35 : 0.15);
    for (int x = 0; x < w; ++x) {
      const double u = static_cast<double>(x) / w;
      double ridge = 0;
      for (int k = 0; k < 5; ++k) {
        const double cx = (k + 0.5 + layer * 0.4) / 5.0;
        const double height = (0.05 + 0.04 * std::sin(k * 2.3 + layer)) * h;
        // Each peak is a tent that reaches zero 1/7 of the width from its centre, or 1/10 in the
        // second layer. Taking the maximum, starting from 0, joins the peaks and never dips below
        // the horizon.
        ridge = std::max(ridge, height * (1.0 - std::fabs(u - cx) * (7.0 + layer * 3)));
      }
      for (int y = static_cast<int>(horizon - ridge); y < static_cast<int>(horizon); ++y) Blend(img, x, y, mc, 1.0);
    }
  }
  // Grid: rows at depth z move toward the viewer; lines converge on the
  // vanishing point.
  const double vx = w * 0.5;
  const double groundH = h - horizon;
  // The lines fan out from 0.012 of the width apart at the horizon to 0.16 at the bottom, about 3
  // and 41 pixels in a picture 256 wide.
  for (int i = -12; i <= 12; ++i) {
    const double xb = vx + i * w * 0.16;
    GlowLine(img, vx + i * w * 0.012, horizon, xb, h + 2, p.grid, 0.45, 2.5);
  }
  for (int k = 0; k < 14; ++k) {
    // At phase 1 row k + 1 would stand exactly where row k stood at phase 0, which is what makes
    // the animation loop without a jump.
    const double z = k + 1.0 - phase;  // depth in grid rows
    // With phase 1 the nearest row has depth 0, which must not reach the division below.
    if (z <= 0.05) continue;
    // Dividing by depth gives the perspective: at height 256, depth 1 lands at about 245 and depth
    // 2 at about 197. Rows nearer than 0.9 fall below the bottom edge.
    const double y = horizon + groundH * 0.9 / z;
    if (y > h + 2) continue;
    // Near rows have the full grid colour; far ones sink toward the ground's, down to 0.15 of it.
    const double fade = std::clamp(1.2 - z / 12.0, 0.15, 1.0);
    GlowLine(img, 0, y, w, y, Mix(p.ground, p.grid, fade), 0.45, 2.5);
  }
  // Haze along the horizon.
  for (int y = static_cast<int>(horizon) - 3; y < static_cast<int>(horizon) + 6; ++y)
    for (int x = 0; x < w; ++x) Add(img, x, y, p.grid, 0.18 * (1.0 - std::fabs(y - horizon) / 6.0));
}

}  // namespace

Image DrawGrid(Theme theme, int frame, int frames) {
  Image img(256, 256);
  // The last frame stops one step short of phase 1: four frames use 0, 0.25, 0.5 and 0.75, and the
  // next step looks like frame 0 again. A count of 0 gives the still scene.
  DrawScene(img, theme, frames > 0 ? static_cast<double>(frame) / frames : 0.0);
  return img;
}

Image DrawStars(int frame) {
  Image img(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) img.At(x, y) = ToRgb(Mix({0.0, 0.0, 0.04}, {0.04, 0.05, 0.2}, y / 256.0));
  // An aurora ribbon.
  for (int x = 0; x < 256; ++x) {
    const double cy = 90 + 25 * std::sin(x * 0.025 + frame * 0.4) + 10 * std::sin(x * 0.07);
    for (int y = 0; y < 256; ++y) {
      // A bell-shaped profile around the ribbon's centre line: 28 pixels away the light has
      // dropped to about 0.37 of its peak.
      const double d = (y - cy) / 28.0;
      Add(img, x, y, {0.1, 0.9, 0.6}, 0.35 * std::exp(-d * d) * (0.6 + 0.4 * std::sin(x * 0.05 + frame)));
    }
  }
  // The seed is fixed, so each frame draws the same stars in the same places and only their
  // twinkling differs. An extra call to rnd would move all the stars after it.
  uint32_t s = 12345;
  auto rnd = [&]() {
    s = s * 1664525u + 1013904223u;
    // Drops the low eight bits, the least random ones of such a generator, and divides the other
    // 24 by 2^24, giving 0 up to but not including 1.
    return (s >> 8) / 16777216.0;
  };
  for (int i = 0; i < 140; ++i) {
    const double x = rnd() * 256, y = rnd() * 230, b = rnd();
    // The stars fall into three groups by index, and the frame number picks the group that shines
    // at full strength.
    const double tw = (i % 3 == frame % 3) ? 1.0 : 0.45;
    const double r = 0.6 + b * 1.1 * tw;
    Disc(img, x, y, r, {0.85 + 0.15 * b, 0.9, 1.0}, 0.5 + 0.5 * tw * b);
  }
  Disc(img, 200, 50, 18, {1.0, 0.97, 0.85});
  // A second disc in the colour of a pixel well outside the moon bites into it and leaves a
  // crescent, so it has to come after the first.
  Disc(img, 208, 44, 16, FromRgb(img.At(230, 20)));
  return img;
}

Image DrawFlash(int kind) {
  Image img(256, 256);
  if (kind == 0) {
    // Prism rays from the centre in the colours of the spectrum.
    const Col spectrum[6] = {{1, 0.2, 0.3}, {1, 0.6, 0.1}, {1, 1, 0.2}, {0.2, 1, 0.4}, {0.2, 0.6, 1}, {0.7, 0.3, 1}};
    for (int i = 0; i < 24; ++i) {
      const double a = i * 2 * kPi / 24 + 0.13;
      // The factor 7 shuffles the lengths: neighbouring rays get 90, 150, 210, 120 and 180 pixels.
      // The longest ones run off the picture and are cut by GlowLine.
      const double len = 90 + 30 * ((i * 7) % 5);
      GlowLine(img, 128 + 18 * std::cos(a), 128 + 18 * std::sin(a), 128 + len * std::cos(a), 128 + len * std::sin(a),
               spectrum[i % 6], 1.2, 4.0);
    }
    Disc(img, 128, 128, 14, {1, 1, 1});
  } else {
    // Four-pointed sparkles.
    const double pos[7][3] = {{60, 70, 20}, {190, 60, 26}, {128, 140, 34}, {40, 190, 16}, {210, 190, 22}, {100, 40, 12}, {160, 220, 14}};
    // Each entry is a centre x, a centre y and the length of the four arms.
    for (const auto& p : pos) {
      GlowLine(img, p[0] - p[2], p[1], p[0] + p[2], p[1], {1, 0.95, 0.7}, 0.8, 3.0);
      GlowLine(img, p[0], p[1] - p[2], p[0], p[1] + p[2], {1, 0.95, 0.7}, 0.8, 3.0);
      Disc(img, p[0], p[1], 2.5, {1, 1, 1});
    }
  }
  // Only pure black is see-through on the overlay layer: no dark fringes.
  for (Rgb& c : img.px) {
    // The faint outer pixels of the halos would show as dark specks over the picture beneath, so a
    // channel sum below 40 becomes pure black.
    if (c.r + c.g + c.b < 40) c = Rgb{0, 0, 0};
  }
  return img;
}

Image DrawPoor(Theme theme) {
  Image img(256, 256);
  const Palette p = PaletteOf(theme);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) img.At(x, y) = ToRgb(Mix({0.25, 0.0, 0.03}, {0.05, 0.0, 0.02}, y / 256.0));
  // Cracks from a point of impact.
  uint32_t s = 777;
  auto rnd = [&]() {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) / 16777216.0;
  };
  for (int i = 0; i < 11; ++i) {
    // Eleven cracks leave the point about 0.57 radians apart. The random turn stays below 0.4, so
    // their starting directions keep their order.
    double x = 150, y = 110, a = i * 2 * kPi / 11 + rnd() * 0.4;
    for (int seg = 0; seg < 6; ++seg) {
      const double l = 14 + rnd() * 22;
      const double nx = x + l * std::cos(a), ny = y + l * std::sin(a);
      GlowLine(img, x, y, nx, ny, {1.0, 0.35, 0.35}, 0.5, 2.0);
      x = nx;
      y = ny;
      // Each of the six segments bends by at most 0.45 radians either way from the one before,
      // which keeps a crack heading outward.
      a += (rnd() - 0.5) * 0.9;
    }
  }
  // Glitched scanlines.
  for (int y = 0; y < 256; y += 9) {
    // The cast truncates to 0..13, so the shift is between -7 and 6 pixels.
    const int shift = static_cast<int>(rnd() * 14) - 7;
    for (int x = 255; x >= 0; --x) {
      if (y < 256 && img.In(x - shift, y)) img.At(x, y) = img.At(std::clamp(x - shift, 0, 255), y);
    }
  }
  // Drawn last, so the shifted rows do not cut through the word. The theme's only influence on
  // this picture is the tint here.
  CenteredText(img, "MISS", 100, 9, Mix({1.0, 0.9, 0.9}, p.grid, 0.15));
  return img;
}

Image DrawTitleCard(const std::string& title, Theme theme) {
  Image img(256, 256);
  DrawScene(img, theme, 0.0);
  // Darken the sky a little so that the title stands out.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      Col c = FromRgb(img.At(x, y));
      // The factor applies to the whole picture, ground and grid included.
      img.At(x, y) = ToRgb({c.r * 0.7, c.g * 0.7, c.b * 0.7});
    }
  const Palette p = PaletteOf(theme);
  const size_t sp = title.find(' ');
  // At scale 4 ten characters take 236 pixels and eleven take 260, so a title is split from eleven
  // on. "PRISM TRANSIT" would need 308 and becomes two lines. The split is at the first space
  // only, and a long title without one stays on a single line.
  if (sp != std::string::npos && TextWidth(title, 4) > 240) {
    CenteredText(img, title.substr(0, sp), 36, 4, {1, 1, 1});
    CenteredText(img, title.substr(sp + 1), 76, 4, Mix({1, 1, 1}, p.sunTop, 0.5));
  } else {
    CenteredText(img, title, 56, 4, {1, 1, 1});
  }
  return img;
}

Image DrawStagePicture(const std::string& title, const std::string& artist, const std::string& genre, Theme theme) {
  Image img(640, 480);
  DrawScene(img, theme, 0.35);
  const Palette p = PaletteOf(theme);
  // The half-dark band goes down before the text and spans the genre and the title, whose letters
  // end at row 141.
  Rect(img, 0, 40, 640, 170, {0.0, 0.0, 0.0}, 0.45);
  CenteredText(img, genre, 56, 3, Mix({1, 1, 1}, p.grid, 0.5));
  // At scale 7 up to 15 characters fit in the width of 640 (623 pixels); longer titles lose both
  // ends.
  CenteredText(img, title, 92, 7, {1, 1, 1});
  CenteredText(img, artist, 420, 3, {1, 1, 1});
  return img;
}

Image DrawCircuit(Theme theme, int frame, int frames) {
  Image img(256, 256);
  const Palette p = PaletteOf(theme);
  // The right half needs a colour different from the theme's own, so Cyan is paired with magenta
  // and any other theme with cyan.
  const Col other = PaletteOf(theme == Theme::Cyan ? Theme::Magenta : Theme::Cyan).grid;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) img.At(x, y) = ToRgb(Mix(p.skyTop, {0.0, 0.0, 0.0}, std::hypot(x - 128, y - 128) / 200.0));
  // A faint board texture.
  for (int y = 0; y < 256; y += 16)
    for (int x = 0; x < 256; ++x) Add(img, x, y, p.grid, 0.04);
  for (int x = 0; x < 256; x += 16)
    for (int y = 0; y < 256; ++y) Add(img, x, y, p.grid, 0.04);
  // Traces from both edges to the chip, mirrored: the left half in the
  // theme's colour, the right half in the other one.
  struct Pt {
    double x, y;
  };
  const double phase = frames > 0 ? static_cast<double>(frame) / frames : 0;
  for (int i = 0; i < 7; ++i) {
    // The traces start 32 pixels apart at the edge and end 9 apart, at rows 100 to 154, within the
    // chip's side of 92 to 164.
    const double y0 = 30 + i * 32;
    const double yc = 100 + i * 9;
    const double bend = 40 + (i % 3) * 14;
    for (int side = 0; side < 2; ++side) {
      const double sx = side == 0 ? 1 : -1;
      auto X = [&](double x) { return side == 0 ? x : 256 - x; };
      // Level, then diagonal, then level again; the diagonal covers as many columns as rows, so it
      // runs at 45 degrees. For i = 4 it goes from row 158 to 136, between columns 54 and 76. The
      // right side uses the same points mirrored by X.
      const Pt pts[4] = {{X(0), y0}, {X(bend), y0}, {X(bend + std::fabs(yc - y0)), yc}, {X(96), yc}};
      const Col col = side == 0 ? p.grid : other;
      double total = 0;
      for (int k = 0; k < 3; ++k) total += std::hypot(pts[k + 1].x - pts[k].x, pts[k + 1].y - pts[k].y);
      for (int k = 0; k < 3; ++k) GlowLine(img, pts[k].x, pts[k].y, pts[k + 1].x, pts[k + 1].y, Mix(p.skyTop, col, 0.55), 0.6, 2.0);
      Disc(img, pts[3].x, pts[3].y, 2.5, col);
      // A pulse running along the trace toward the chip.
      double at = std::fmod(phase + i * 0.37 + side * 0.5, 1.0) * total;
      for (int k = 0; k < 3; ++k) {
        const double l = std::hypot(pts[k + 1].x - pts[k].x, pts[k + 1].y - pts[k].y);
        // Finds the segment the pulse is on by taking off the length of each one passed. For i = 4
        // on the left at phase 0.25, at is 0.73 * 105.1 = 76.7; less the first 54 that leaves 22.7
        // of the diagonal's 31.1, so u is 0.73.
        if (at <= l) {
          const double u = at / std::max(l, 1e-6);
          const double px = pts[k].x + (pts[k + 1].x - pts[k].x) * u, py = pts[k].y + (pts[k + 1].y - pts[k].y) * u;
          // Six shrinking discs at 0.18 pile up into a glow: the outermost ring gets one layer,
          // the middle all six, which covers about 70 percent.
          for (int g = 6; g >= 1; --g) Disc(img, px, py, g * 1.2, col, 0.18);
          Disc(img, px, py, 2.2, {1, 1, 1});
          break;
        }
        at -= l;
      }
      (void)sx;
    }
  }
  // The chip.
  Rect(img, 96, 92, 160, 164, {0.04, 0.04, 0.06});
  for (int k = 0; k < 8; ++k) {
    Rect(img, 100 + k * 7, 86, 104 + k * 7, 92, {0.6, 0.6, 0.65});
    Rect(img, 100 + k * 7, 164, 104 + k * 7, 170, {0.6, 0.6, 0.65});
  }
  // Swings from 1 at phase 0 to 0 halfway and back, so the chip's tint pulses between 0.32 and
  // 0.12 and joins up when the frames repeat.
  const double beat = 0.5 + 0.5 * std::cos(phase * 2 * kPi);
  Rect(img, 98, 94, 158, 162, Mix(p.grid, other, 0.5), 0.12 + 0.2 * beat);
  Text(img, "KVT", 110, 120, 2, Mix({1, 1, 1}, p.grid, 0.3));
  return img;
}

// The overlay layer's "nothing": black is see-through there.
Image DrawBlank() { return Image(16, 16); }

}  // namespace kvt::datagen
