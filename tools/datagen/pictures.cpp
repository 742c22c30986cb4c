// The select-screen and result pictures: the background, its sprite sheet,
// the noise frames for charts without a stage picture, and the result
// screen's picture whose top-left 160 x 120 is the scrolling tile. Every
// sprite lies where the program's fixed rectangles look for it.
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "tools/datagen/bmp_writer.h"
#include "tools/datagen/datagen.h"

namespace kvt::datagen {

namespace {

constexpr const char* kFace = "DejaVu Sans";
constexpr const char* kCondensed = "DejaVu Sans Condensed";

// The palette of the select screens: deep night blue with a cyan accent
// and a warm second accent for highlights.
constexpr uint32_t kNightTop = 0x0A0F24, kNightBottom = 0x1C1040;
// Text on the select screen stands on black cells, so the panels that
// carry text are near-black glass with lit edges.
constexpr uint32_t kPanelTop = 0x0A0D1C, kPanelBottom = 0x040509;
constexpr uint32_t kAccent = 0x3FD0FF, kAccent2 = 0xFF5FA8, kGold = 0xFFC840;

void panel(Canvas& c, int x0, int y0, int x1, int y1, uint32_t border = kAccent) {
  // A soft shadow, the glassy body, a light top edge and a thin border.
  c.RoundRect(x0 + 3, y0 + 4, x1 + 3, y1 + 4, 8, 0x000000, 0x000000, 90);
  c.RoundRect(x0, y0, x1, y1, 8, kPanelTop, kPanelBottom, 245);
  c.HGradient(x0 + 8, y0 + 1, x1 - 8, y0 + 2, 0x6F86C8, 0x2A3466, 160);
  c.RoundFrame(x0, y0, x1, y1, 8, border, 150);
  // A faint outer glow in the border colour.
  c.RoundFrame(x0 - 1, y0 - 1, x1 + 1, y1 + 1, 9, border, 40);
}

void drawSelectBackground(Canvas& c) {
  c.VGradient(0, 0, 640, 480, kNightTop, kNightBottom);
  // Two wide glows behind the panels.
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < 640; x++) {
      double d1 = std::hypot(x - 470.0, y - 150.0) / 330.0, d2 = std::hypot(x - 120.0, y - 380.0) / 300.0;
      int a1 = static_cast<int>(70 * std::max(0.0, 1 - d1)), a2 = static_cast<int>(55 * std::max(0.0, 1 - d2));
      c.Blend(x, y, 0x3050B0, a1);
      c.Blend(x, y, 0x902070, a2);
    }
  // A fine dot grid and a few diagonal light streaks.
  for (int y = 4; y < 480; y += 16)
    for (int x = 4; x < 640; x += 16) c.Blend(x, y, 0x8090D0, 40);
  for (int k = 0; k < 5; k++)
    for (int t = 0; t < 900; t++) {
      int x = -200 + k * 170 + t, y = 480 - t * 3 / 4;
      c.Blend(x, y, 0x5A6AB0, 18);
      c.Blend(x + 1, y, 0x5A6AB0, 10);
    }

  // Title strip.
  c.HGradient(0, 0, 640, 28, 0x16204A, 0x0A0F24, 230);
  c.HGradient(0, 28, 640, 29, kAccent, kAccent2, 200);
  c.Text(14, 5, "KELVTORVIX", 0xEAF4FF, 11, true, 0, kFace);
  c.Text(132, 8, "MUSIC SELECT", kAccent, 8, false, 0, kFace);

  // The list: rows bulge left along an arc, the cursor row at y 230.
  panel(c, 14, 66, 300, 412);
  // The cursor row's marker: an accent bar and a frame around the row.
  c.RoundFrame(24, 222, 296, 248, 6, kAccent, 170);
  c.HGradient(25, 223, 160, 224, kAccent, 0x0A0D1C, 200);
  c.Fill(24, 227, 28, 243, kAccent, 255);
  // The list knob runs round this ring.
  for (int a = 0; a < 360; a++) {
    double r = a * 3.14159265 / 180;
    c.Disc(267 + 16 * std::cos(r), 234 + 16 * std::sin(r), 0.8, 0x6A7AC0, 120);
  }
  // Header plate above the list.
  c.RoundRect(94, 34, 290, 64, 6, 0x0A0A18, 0x040409, 240);
  c.RoundFrame(94, 34, 290, 64, 6, kAccent2, 170);

  // Banner frame (the stage picture sits at 304, 78 .. 496, 222).
  c.RoundRect(296, 70, 504, 230, 6, 0x0E1430, 0x0E1430, 255);
  c.RoundFrame(296, 70, 504, 230, 6, kAccent, 200);
  c.RoundFrame(298, 72, 502, 228, 5, 0x1E3A70, 200);

  // Ranking (from 460, 40) and the chart's information (from 308, 238).
  // The first place stands above the banner's right end, the others
  // scroll to its right.
  panel(c, 452, 34, 634, 72, kAccent2);
  panel(c, 508, 78, 634, 226, kAccent2);
  c.Text(571, 212, "RANKING", 0x8090C0, 7, true, 1, kFace);
  panel(c, 300, 234, 634, 364);
  c.HGradient(308, 300, 626, 301, 0x3A4A8A, 0x1B2448, 200);

  // Option row at y 423, with the hi-speed at 400 .. 520.
  panel(c, 24, 414, 634, 452);
  c.Fill(388, 419, 389, 447, 0x3A4A8A, 200);

  // Message line strip at the bottom.
  c.VGradient(0, 460, 640, 480, 0x0A0F24, 0x05070F, 220);
  c.HGradient(0, 460, 640, 461, kAccent2, kAccent, 120);
}

// A five-pointed star, anti-aliased by 4x4 samples.
void star(Canvas& c, double cx, double cy, double r, uint32_t inner, uint32_t outer) {
  auto inside = [&](double x, double y) {
    double a = std::atan2(y - cy, x - cx) + 3.14159265 / 2, d = std::hypot(x - cx, y - cy);
    double seg = 2 * 3.14159265 / 5;
    double t = std::fmod(std::fmod(a, seg) + seg, seg) / seg;  // 0..1 across one point
    double edge = r * (0.45 + 0.55 * std::fabs(1 - 2 * t));
    return d <= edge;
  };
  for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); y++)
    for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r); x++) {
      int in = 0;
      for (int sy = 0; sy < 4; sy++)
        for (int sx = 0; sx < 4; sx++) in += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
      if (!in) continue;
      double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / r;
      // Sprites are keyed on black: blend onto a dark base, never black.
      c.Blend(x, y, Mix(inner, outer, d), in * 255 / 16);
    }
}

void pill(Canvas& c, int x0, int y0, int x1, int y1, uint32_t top, uint32_t bottom, uint32_t border,
          const std::string& label, uint32_t textColour, float points) {
  c.RoundRect(x0, y0, x1, y1, (y1 - y0) / 2, top, bottom, 255);
  c.RoundFrame(x0, y0, x1, y1, (y1 - y0) / 2, border, 220);
  c.TextInBox(x0, y0, x1, y1, label, textColour, points, true, kCondensed);
}

void drawSelectSprites(Canvas& c) {
  // Level star (0, 0, 20, 20).
  star(c, 10, 10.5, 9.5, 0xFFF3B0, kGold);
  // Judge-rank icons (0, 20 + 19 r, 70, 39 + 19 r) for #RANK 0..3.
  const struct {
    const char* text;
    uint32_t top, bottom;
  } ranks[] = {{"VERY HARD", 0xFF5A6A, 0xB01838}, {"HARD", 0xFF9A40, 0xB85410}, {"NORMAL", 0x50E090, 0x138A4A},
               {"EASY", 0x58B8FF, 0x1A5AB8}};
  for (int r = 0; r < 4; r++)
    pill(c, 1, 21 + 19 * r, 69, 38 + 19 * r, ranks[r].top, ranks[r].bottom, 0xFFFFFF, ranks[r].text, 0xFFFFFF, 6.5f);
  // Labels (80, 12 i, 130, 12 i + 12) for level, rank, notes, BPM and time.
  const char* labels[] = {"LEVEL", "RANK", "NOTES", "BPM", "TIME"};
  for (int i = 0; i < 5; i++) {
    c.Fill(80, 12 * i + 10, 128, 12 * i + 11, 0x3A5A9A, 255);
    c.Text(81, 12 * i - 1, labels[i], 0x9FC8FF, 7, true, 0, kCondensed);
  }
  // Digits 0..9, 9 x 18 each, side by side from (0, 100).
  for (int d = 0; d < 10; d++) {
    Canvas g(9, 18, 0);
    g.Text(4, -1, std::to_string(d), 0xFFFFFF, 11.5f, true, 1, kCondensed);
    for (int y = 0; y < 18; y++)
      for (int x = 0; x < 9; x++) {
        uint32_t a = g.Get(x, y) & 0xFF;
        if (a) c.Blend(d * 9 + x, 100 + y, Mix(0xFFFFFF, kAccent, y / 17.0), static_cast<int>(a));
      }
  }
  // Beat lamps (20 b, 120, 20 b + 20, 140): the downbeat warm, the others cool.
  for (int b = 0; b < 4; b++) {
    uint32_t col = b == 0 ? kAccent2 : kAccent;
    c.Disc(20 * b + 10, 130, 8.5, Mix(col, 0x101020, 0.6), 255);
    c.Disc(20 * b + 10, 130, 6.5, col, 255);
    c.Disc(20 * b + 8.5, 128, 2.5, 0xFFFFFF, 200);
  }
  // List knob (0, 140, 12, 152).
  c.Disc(6, 146, 5.8, 0x1B6A9A, 255);
  c.Disc(6, 146, 4.2, kAccent, 255);
  c.Disc(5, 145, 1.6, 0xFFFFFF, 230);
  // Play-style icons (100, 62 + 12 i, 132, 74 + 12 i).
  const struct {
    const char* text;
    uint32_t col;
  } styles[] = {{"1P", 0x3F8CFF}, {"2P", 0xFF4F6A}, {"DP", 0xA060FF}, {"BTL", 0xFF9A30}, {"5K", 0x30C0A0},
                {"7K", 0x40D060}};
  for (int i = 0; i < 6; i++)
    pill(c, 100, 62 + 12 * i, 132, 74 + 12 * i, styles[i].col, Mix(styles[i].col, 0x101020, 0.5), 0xE0E8FF,
         styles[i].text, 0xFFFFFF, 6);
  // Option icons (132 + 60 s, 20 c, 192 + 60 s, 20 c + 20): on, then off.
  const char* options[] = {"HIDDEN", "SUDDEN", "HID+SUD", "STEALTH", "ACCEL",
                           "KELV",   "RANDOM", "S-RAND",  "S-DEATH", "HI-SPEED"};
  for (int col = 0; col < 10; col++) {
    int y0 = 20 * col;
    pill(c, 133, y0 + 2, 191, y0 + 18, 0x5CE0FF, 0x1E88C8, 0xFFFFFF, options[col], 0x0A1430, 6.5f);
    pill(c, 193, y0 + 2, 251, y0 + 18, 0x2A3050, 0x1A1E34, 0x4A5478, options[col], 0x7A84A8, 6.5f);
  }
}

// Static with glitch streaks; black is the transparent key.
void drawNoise(Canvas& c) {
  std::mt19937 gen(20260);
  std::uniform_int_distribution<int> pct(0, 99), grey(60, 235);
  for (int y = 0; y < c.Height(); y++) {
    bool scan = y % 3 == 0;
    for (int x = 0; x < c.Width(); x++)
      if (pct(gen) < (scan ? 12 : 26)) {
        int g = grey(gen);
        c.Set(x, y, (static_cast<uint32_t>(g) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(g));
      }
  }
  // Torn bars in the accent colours.
  std::uniform_int_distribution<int> ys(0, c.Height() - 1), xs(0, c.Width() - 1), len(20, 200), th(1, 6);
  for (int k = 0; k < 60; k++) {
    int y = ys(gen), x = xs(gen), l = len(gen), t = th(gen);
    uint32_t col = k % 3 == 0 ? kAccent : k % 3 == 1 ? kAccent2 : 0xE8E8FF;
    c.Fill(x, y, x + l, y + t, col, 180);
  }
  // "NO IMAGE" in every 192 x 144 cell and between them, so any window shows some.
  for (int y = 30; y < c.Height(); y += 72)
    for (int x = 48; x < c.Width(); x += 96) c.Text(x, y, "NO IMAGE", 0xD0E8FF, 9, true, 1, kFace);
}

// The result picture: a seamless tile of 160 x 120 repeated over the screen.
void drawResult(Canvas& c) {
  // Every feature repeats every 40 pixels both ways, and 40 divides the
  // tile's 160 x 120, so the tile has no seam wherever it is laid.
  auto at = [](int x, int y) {
    int u = (x + y) % 40, v = (x - y + 480) % 40;
    uint32_t col = 0x101731;
    // Each diamond is lit a little towards its upper left.
    double du = (u < 20 ? u : 40 - u) / 20.0, dv = (v < 20 ? v : 40 - v) / 20.0;
    col = Mix(col, 0x18224A, 0.6 * du * dv);
    if (u == 0 || v == 0) col = Mix(col, 0x2E3F7E, 0.7);
    if (u == 1 || v == 1 || u == 39 || v == 39) col = Mix(col, 0x2E3F7E, 0.25);
    // Studs where the lattice lines cross.
    int px = x % 40, py = y % 40;
    double d = std::hypot(px - 20.0 + 0.5, py - 0.0 + 0.5);
    d = std::min(d, std::hypot(px - 20.0 + 0.5, py - 40.0 + 0.5));
    double e = std::min(std::hypot(px + 0.5, py - 20.0 + 0.5), std::hypot(px - 40.0 + 0.5, py - 20.0 + 0.5));
    if (d < 2.5) col = Mix(col, 0x4A7AD0, std::min(1.0, 2.5 - d));
    if (e < 1.8) col = Mix(col, 0x8050C0, std::min(1.0, 1.8 - e));
    return col;
  };
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < 640; x++) c.Set(x, y, at(x % 160, y % 120));
}

void save(const Canvas& c, const std::string& path) {
  if (!c.Save(path)) std::fprintf(stderr, "datagen: cannot write %s\n", path.c_str());
}

}  // namespace

void GenerateSelectPictures(const std::string& kvtfiles) {
  Canvas bg(640, 480);
  drawSelectBackground(bg);
  save(bg, kvtfiles + "/ssbg.bmp");

  // 252 x 200 holds every sprite rectangle; 256 keeps the width even.
  Canvas obj(256, 200, 0);
  drawSelectSprites(obj);
  save(obj, kvtfiles + "/ssobj.bmp");

  // The noise windows are 192 x 144 at offsets up to 192 and 144.
  Canvas noise(384, 288, 0);
  drawNoise(noise);
  save(noise, kvtfiles + "/ssnostg.bmp");

  Canvas res(640, 480);
  drawResult(res);
  save(res, kvtfiles + "/resobj.bmp");
}

}  // namespace kvt::datagen
