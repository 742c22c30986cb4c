// Every picture the three default skins name. The sheet layouts here and
// the coordinates in data/kvtfiles/*.brd describe the same pictures; the
// skin tests load the skins against these files and check that every clip
// lies on its sheet.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/datagen/datagen.h"
#include "tools/datagen/fonts.h"
#include "tools/datagen/image.h"

namespace kvt::datagen {

namespace {

constexpr double kPi = 3.14159265358979;

// Screen layout shared with the skin files.
constexpr int kJudgeY = 376;      // notes meet the judge line here
constexpr int kFieldW = 200;      // lane field with its frame
constexpr int kKeyPanelH = 48;
constexpr int kScratchW = 40, kWhiteW = 24, kBlueW = 20;

enum LaneKind { kScratch, kWhite, kBlue };

// Lanes of one field from left to right, scratch on the left (side 0) or
// on the right (side 1): kind and x inside the field (the frame is 2 wide).
struct Lane {
  LaneKind kind;
  int x, w;
};
std::vector<Lane> FieldLanes(int side) {
  std::vector<LaneKind> order = {kWhite, kBlue, kWhite, kBlue, kWhite, kBlue, kWhite};
  if (side == 0) order.insert(order.begin(), kScratch);
  else order.push_back(kScratch);
  std::vector<Lane> lanes;
  int x = 2;
  for (LaneKind k : order) {
    int w = k == kScratch ? kScratchW : k == kWhite ? kWhiteW : kBlueW;
    lanes.push_back(Lane{k, x, w});
    x += w;
  }
  return lanes;
}

struct Theme {
  const char* suffix;  // file name suffix
  uint32_t bgTop, bgBottom, bgLine;
  uint32_t laneWhite, laneBlue, laneScratch, laneSep, frameHi, frameLo;
  uint32_t noteWhiteTop, noteWhiteBottom, noteBlueTop, noteBlueBottom, noteScratchTop, noteScratchBottom;
  uint32_t beamWhite, beamBlue, beamScratch;
  uint32_t accent, accent2, panel, panelEdge, judgeCore, judgeGlow;
};

const Theme kMidnight = {
    "",
    Rgb(10, 12, 30), Rgb(22, 14, 40), Rgb(30, 34, 70),
    Rgb(22, 24, 40), Rgb(14, 16, 38), Rgb(34, 14, 24), Rgb(44, 48, 78), Rgb(120, 140, 210), Rgb(36, 40, 70),
    Rgb(255, 255, 255), Rgb(176, 186, 214), Rgb(130, 190, 255), Rgb(40, 96, 236), Rgb(255, 130, 140),
    Rgb(214, 30, 60),
    Rgb(200, 220, 255), Rgb(90, 150, 255), Rgb(255, 80, 100),
    Rgb(90, 170, 255), Rgb(255, 90, 150), Rgb(18, 20, 42), Rgb(70, 90, 160), Rgb(255, 240, 240), Rgb(255, 40, 80),
};

const Theme kAurora = {
    "_au",
    Rgb(6, 20, 26), Rgb(20, 10, 36), Rgb(24, 60, 70),
    Rgb(18, 34, 38), Rgb(12, 22, 38), Rgb(36, 16, 40), Rgb(36, 70, 80), Rgb(90, 220, 200), Rgb(26, 56, 64),
    Rgb(240, 255, 250), Rgb(160, 210, 200), Rgb(150, 230, 255), Rgb(30, 140, 220), Rgb(255, 150, 230),
    Rgb(200, 40, 160),
    Rgb(190, 255, 240), Rgb(80, 200, 255), Rgb(255, 90, 220),
    Rgb(70, 230, 200), Rgb(200, 110, 255), Rgb(12, 26, 34), Rgb(50, 140, 140), Rgb(230, 255, 250),
    Rgb(40, 240, 200),
};

void Save(const std::string& dir, const std::string& name, const Image& img) {
  if (!WriteBmp24(dir + "/" + name, img)) std::fprintf(stderr, "kvt_datagen: cannot write %s/%s\n", dir.c_str(), name.c_str());
}

double Bayer4(int x, int y) {
  static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (m[y & 3][x & 3] + 0.5) / 16.0;
}

// ---- fonts

// The system font: 8 x 12 cells, "!" in the second cell of the first row,
// 32 codes a row (the skin line is "#SYSFONT 8,0,8,12").
Image SysFontSheet() {
  Image img(256, 36);
  const uint32_t top = Rgb(250, 252, 255), bottom = Rgb(196, 210, 240), shadow = Rgb(22, 26, 54);
  for (int c = 33; c <= 126; ++c) {
    int cx = 8 + ((c % 32) - 1) * 8 + 1, cy = (c / 32 - 1) * 12 + 2;
    const char* const* rows = PixelGlyph(c);
    for (int r = 0; rows[r]; ++r)
      for (int i = 0; i < 5; ++i)
        if (rows[r][i] == 'X') img.Set(cx + i + 1, cy + r + 1, shadow);
    for (int r = 0; rows[r]; ++r)
      for (int i = 0; i < 5; ++i)
        if (rows[r][i] == 'X') img.Set(cx + i, cy + r, Mix(top, bottom, r / 8.0));
  }
  return img;
}

void BoldDigitFont(Image& img, int y, uint32_t top, uint32_t bottom, uint32_t shadow) {
  for (int k = 0; k < 14; ++k) {
    const char* const* rows = BoldDigit(k);
    int x = k * 8 + 1;
    for (int r = 0; rows[r]; ++r)
      for (int i = 0; i < 6; ++i)
        if (rows[r][i] == 'X') img.Set(x + i + 1, y + 1 + r + 1, shadow);
    for (int r = 0; rows[r]; ++r)
      for (int i = 0; i < 6; ++i)
        if (rows[r][i] == 'X') img.Set(x + i, y + 1 + r, Mix(top, bottom, r / 8.0));
  }
}

void StrokeDigitFont(Image& img, int y, int cellW, int cellH, const StrokeStyle& st, uint32_t top,
                     uint32_t bottom, uint32_t outline, double outlineExtra) {
  static const char kChars[] = "/0123456789-.:";
  for (int k = 0; k < 14; ++k) {
    std::string s(1, kChars[k]);
    double w = st.width + st.thick;
    double x = k * cellW + (cellW - w) / 2 - st.italic * st.height / 2;
    double ty = y + (cellH - st.height - st.thick) / 2;
    Image cell(cellW, cellH);
    StrokeText(cell, x - k * cellW, ty - y, s, st, Solid(outline), outlineExtra);
    StrokeText(cell, x - k * cellW, ty - y, s, st, VGradient(top, bottom, ty - y, ty - y + st.height));
    img.Paste(cell, k * cellW, y);
  }
}

// Digit fonts, glyphs "/0123456789-.:" side by side:
// 0 white 8x11 at y 0, 1 dim 8x11 at y 12, 2 gold 8x11 at y 24,
// 3 score 11x15 at y 36, 4 combo 18x26 at y 52.
Image NumberSheet() {
  Image img(256, 80);
  BoldDigitFont(img, 0, Rgb(255, 255, 255), Rgb(186, 204, 240), Rgb(16, 20, 46));
  BoldDigitFont(img, 12, Rgb(140, 156, 196), Rgb(96, 108, 146), Rgb(10, 12, 28));
  BoldDigitFont(img, 24, Rgb(255, 240, 160), Rgb(244, 168, 40), Rgb(50, 28, 6));
  StrokeStyle score{11, 6.4, 2.2, 11, 0.08};
  StrokeDigitFont(img, 36, 11, 15, score, Rgb(255, 255, 255), Rgb(130, 200, 255), Rgb(10, 22, 56), 2.2);
  StrokeStyle combo{19, 10.5, 3.4, 18, 0.12};
  StrokeDigitFont(img, 52, 18, 26, combo, Rgb(255, 255, 255), Rgb(110, 210, 255), Rgb(8, 14, 44), 3.2);
  return img;
}

// ---- notes, beams, lane lights

// Beams of the three lane kinds at x 0, 24, 44 (376 high); progress bar at
// (88, 0) 3 x 376; notes at (100, 0), (100, 10), (100, 20), 8 high; bar
// line at (0, 380) 196 x 1; timing lights at (0, 384), (24, 384), (44, 384).
Image NotesSheet(const Theme& t) {
  Image img(200, 392);
  auto beam = [&](int x0, int w, uint32_t c) {
    for (int y = 0; y < kJudgeY; ++y) {
      double v = static_cast<double>(y) / (kJudgeY - 1);
      for (int i = 0; i < w; ++i) {
        double edge = 1 - std::pow(std::fabs((i + 0.5) / w * 2 - 1), 4);
        double a = std::pow(v, 1.7) * (0.35 + 0.65 * edge);
        if (a > Bayer4(x0 + i, y)) img.Set(x0 + i, y, Mix(Scale(c, 0.35), c, std::min(1.0, a * 1.3)));
      }
    }
  };
  beam(0, kWhiteW, t.beamWhite);
  beam(24, kBlueW, t.beamBlue);
  beam(44, kScratchW, t.beamScratch);
  for (int y = 0; y < kJudgeY; ++y)
    for (int i = 0; i < 3; ++i) {
      uint32_t c = Mix(t.accent, t.accent2, static_cast<double>(y) / kJudgeY);
      img.Set(88 + i, y, i == 1 ? Mix(c, Rgb(255, 255, 255), 0.35) : c);
    }
  auto note = [&](int y, int w, uint32_t top, uint32_t bottom) {
    Image n(w, 8);
    FillRoundRect(n, 0.5, 0.5, w - 1, 7, 2.5, VGradient(top, bottom, 0, 8));
    StrokeRoundRect(n, 0.5, 0.5, w - 1, 7, 2.5, 1, Solid(Scale(bottom, 0.45)));
    for (int i = 3; i < w - 3; ++i) n.Blend(i, 2, Rgb(255, 255, 255), 0.55);
    n.Solidify(1, 1, w - 2, 6);
    img.Paste(n, 100, y);
  };
  note(0, kWhiteW, t.noteWhiteTop, t.noteWhiteBottom);
  note(10, kBlueW, t.noteBlueTop, t.noteBlueBottom);
  note(20, kScratchW, t.noteScratchTop, t.noteScratchBottom);
  for (int i = 0; i < 196; ++i) img.Set(i, 380, Mix(t.laneSep, Rgb(150, 160, 200), 0.55));
  auto light = [&](int x0, int w, uint32_t c) {
    for (int y = 0; y < 4; ++y)
      for (int i = 0; i < w; ++i) {
        double e = std::min({i + 1.0, w - static_cast<double>(i), 3.0}) / 3.0;
        img.Set(x0 + i, 384 + y, Mix(Scale(c, 0.4), Rgb(255, 255, 255), (y == 1 || y == 2 ? 0.6 : 0.1) * e));
      }
  };
  light(0, kWhiteW, t.beamWhite);
  light(24, kBlueW, t.beamBlue);
  light(44, kScratchW, t.beamScratch);
  return img;
}

// ---- field: lanes, key panels, judge line

// Lanes for side 0 at (0, 0) and side 1 at (200, 0), 200 x 376; key panels
// of 8 turntable frames stacked at (400, 0) and (600, 0), 200 x 48 each;
// judge line 200 x 8, two frames side by side at (0, 380).
Image FieldSheet(const Theme& t) {
  Image img(800, 388);
  for (int side = 0; side < 2; ++side) {
    int ox = side * 200;
    for (int y = 0; y < kJudgeY; ++y) {
      double v = static_cast<double>(y) / kJudgeY;
      for (const Lane& l : FieldLanes(side)) {
        uint32_t base = l.kind == kScratch ? t.laneScratch : l.kind == kWhite ? t.laneWhite : t.laneBlue;
        // Darker at the top, a soft rise toward the judge line.
        uint32_t c = Mix(Scale(base, 0.55), base, std::pow(v, 0.8));
        if (v > 0.82) c = Mix(c, Scale(base, 1.9), (v - 0.82) / 0.18 * 0.5);
        for (int i = 0; i < l.w; ++i) img.Set(ox + l.x + i, y, c);
        img.Set(ox + l.x, y, Mix(c, t.laneSep, 0.8));
      }
      img.Set(ox + 0, y, t.frameLo);
      img.Set(ox + 1, y, Mix(t.frameHi, t.frameLo, 0.3 + 0.4 * (1 - v)));
      img.Set(ox + 198, y, Mix(t.frameHi, t.frameLo, 0.3 + 0.4 * (1 - v)));
      img.Set(ox + 199, y, t.frameLo);
    }
    img.Solidify(ox, 0, 200, kJudgeY);

    // Key panel frames: the turntable turns one step each frame.
    for (int f = 0; f < 8; ++f) {
      Image p(kFieldW, kKeyPanelH);
      p.FillPaint(0, 0, kFieldW, kKeyPanelH, VGradient(Rgb(40, 44, 66), Rgb(14, 15, 26), 0, kKeyPanelH));
      for (int i = 0; i < kFieldW; ++i) {
        p.Set(i, 0, t.frameHi);
        p.Set(i, 1, t.frameLo);
      }
      for (const Lane& l : FieldLanes(side)) {
        if (l.kind == kScratch) {
          double cx = l.x + l.w / 2.0, cy = 26;
          FillCircle(p, cx, cy, 18.5, VGradient(Rgb(70, 74, 96), Rgb(26, 28, 40), cy - 18, cy + 18));
          StrokeCircle(p, cx, cy, 18, 1.2, Solid(Rgb(150, 156, 190)));
          for (int g = 0; g < 3; ++g) StrokeCircle(p, cx, cy, 8 + g * 3.2, 0.7, Solid(Rgb(44, 46, 64)));
          double a = f * kPi / 4;
          Capsule(p, cx + std::cos(a) * 6, cy + std::sin(a) * 6, cx + std::cos(a) * 16, cy + std::sin(a) * 16, 2.4,
                  Solid(t.beamScratch));
          FillCircle(p, cx, cy, 3.2, Solid(Rgb(200, 204, 224)));
        } else if (l.kind == kWhite) {
          FillRoundRect(p, l.x + 2.5, 12, l.w - 5, 32, 3, VGradient(Rgb(236, 238, 246), Rgb(150, 156, 178), 12, 44));
          StrokeRoundRect(p, l.x + 2.5, 12, l.w - 5, 32, 3, 1, Solid(Rgb(70, 74, 96)));
        } else {
          FillRoundRect(p, l.x + 2.5, 7, l.w - 5, 26, 3, VGradient(Rgb(70, 110, 220), Rgb(22, 36, 110), 7, 33));
          StrokeRoundRect(p, l.x + 2.5, 7, l.w - 5, 26, 3, 1, Solid(Rgb(20, 24, 60)));
        }
      }
      p.Solidify(0, 0, kFieldW, kKeyPanelH);
      img.Paste(p, 400 + side * 200, f * kKeyPanelH);
    }
  }
  for (int f = 0; f < 2; ++f) {
    double k = f == 0 ? 1.0 : 0.7;
    for (int y = 0; y < 8; ++y) {
      double d = std::fabs(y - 3.5);
      for (int i = 0; i < kFieldW; ++i) {
        uint32_t c = d < 1 ? Mix(t.judgeGlow, t.judgeCore, k) : Scale(t.judgeGlow, k * std::max(0.15, 1 - (d - 0.5) / 3.2));
        img.Set(f * 200 + i, 380 + y, c);
      }
    }
  }
  img.Solidify(0, 380, 400, 8);
  return img;
}

// ---- judgements and status

StrokeStyle JudgeStyle() { return StrokeStyle{15, 9, 3.0, 14.5, 0.14}; }

void JudgeWord(Image& img, int x, int y, const std::string& word, const Paint& fill) {
  StrokeStyle st = JudgeStyle();
  double w = StrokeTextWidth(word, st);
  double ox = x + (112 - w) / 2 - st.italic * st.height / 2, oy = y + (24 - st.height - st.thick) / 2;
  Image cell(112, 24);
  StrokeText(cell, ox - x, oy - y, word, st, Solid(Rgb(8, 8, 26)), 3.2);
  StrokeText(cell, ox - x, oy - y, word, st, [&](double px, double py) { return fill(px, py - (oy - y)); });
  img.Paste(cell, x, y);
}

// PERFECT 4 frames at (0, 0), GREAT 2 at (0, 26), GOOD (0, 52), BAD
// (0, 78), POOR (0, 104), each 112 x 24; status sprites 72 x 10: full
// combo (0, 130) 2 frames, max combo (160, 130), pressure (240, 130) 2
// frames; combo bar background (0, 142) and bar (80, 142), 72 x 4.
Image JudgeSheet() {
  Image img(448, 150);
  for (int f = 0; f < 4; ++f)
    JudgeWord(img, f * 112, 0, "PERFECT", [f](double x, double y) {
      uint32_t hue = Hsv(0.55 + x / 112 * 0.5 + f * 0.25, 0.55, 1.0);
      return Mix(Rgb(255, 255, 255), hue, std::clamp(y / 15, 0.0, 1.0) * 0.9);
    });
  for (int f = 0; f < 2; ++f)
    JudgeWord(img, f * 112, 26, "GREAT", [f](double, double y) {
      return Mix(Rgb(255, 246, 170), f ? Rgb(255, 190, 40) : Rgb(250, 160, 20), std::clamp(y / 15, 0.0, 1.0));
    });
  JudgeWord(img, 0, 52, "GOOD", VGradient(Rgb(190, 255, 190), Rgb(40, 200, 90), 0, 15));
  JudgeWord(img, 0, 78, "BAD", VGradient(Rgb(220, 190, 255), Rgb(130, 70, 240), 0, 15));
  JudgeWord(img, 0, 104, "POOR", VGradient(Rgb(255, 170, 170), Rgb(210, 40, 50), 0, 15));

  auto badge = [&](int x, int y, const std::string& text, uint32_t c, uint32_t edge) {
    FillRoundRect(img, x + 0.5, y + 0.5, 71, 9, 3, Solid(Scale(edge, 0.35)));
    StrokeRoundRect(img, x + 0.5, y + 0.5, 71, 9, 3, 1, Solid(edge));
    PixelText(img, x + (72 - PixelTextWidth(text)) / 2, y + 1, text, c);
    img.Solidify(x + 2, y + 1, 68, 8);
  };
  badge(0, 130, "FULL COMBO", Rgb(255, 240, 150), Rgb(230, 170, 40));
  badge(80, 130, "FULL COMBO", Rgb(255, 255, 255), Rgb(255, 220, 120));
  badge(160, 130, "MAX COMBO", Rgb(170, 230, 255), Rgb(60, 150, 230));
  badge(240, 130, "1 LIFE", Rgb(255, 200, 200), Rgb(230, 40, 60));
  badge(320, 130, "1 LIFE", Rgb(255, 255, 255), Rgb(255, 90, 90));
  FillRoundRect(img, 0, 142, 72, 4, 1.5, Solid(Rgb(34, 38, 70)));
  FillRoundRect(img, 80, 142, 72, 4, 1.5, [](double x, double) { return Mix(Rgb(80, 200, 255), Rgb(230, 250, 255), (x - 80) / 72); });
  img.Solidify(0, 142, 152, 4);
  return img;
}

// ---- hit effects

// 8 frames of 72 x 72 side by side; rows GOOD (y 0), GREAT (72), PERFECT
// (144). The burst is centred 4 pixels below the frame's middle, on the
// judge line.
Image BombSheet() {
  Image img(576, 216);
  struct Kind {
    uint32_t core, ring;
    double size;
    int rays;
  } kinds[3] = {{Rgb(160, 255, 170), Rgb(40, 200, 90), 0.75, 0},
                {Rgb(170, 230, 255), Rgb(40, 140, 255), 0.9, 6},
                {Rgb(255, 250, 210), Rgb(255, 180, 40), 1.0, 10}};
  for (int k = 0; k < 3; ++k)
    for (int f = 0; f < 8; ++f) {
      const Kind& K = kinds[k];
      double t = f / 7.0;
      double cx = f * 72 + 36, cy = k * 72 + 40;
      double fade = 1 - t * t;
      Glow(img, cx, cy, 30 * K.size, K.ring, 0.8 * fade);
      StrokeCircle(img, cx, cy, (8 + 22 * t) * K.size, 1 + 5 * (1 - t), Solid(K.ring), fade, true);
      StrokeCircle(img, cx, cy, (6 + 20 * t) * K.size, 1 + 2 * (1 - t), Solid(K.core), fade, true);
      if (t < 0.6) FillCircle(img, cx, cy, 12 * (1 - t / 0.6) * K.size, Solid(K.core), 1 - t / 0.6, true);
      for (int r = 0; r < K.rays; ++r) {
        double a = r * 2 * kPi / K.rays + 0.3 * k;
        double r0 = (6 + 12 * t) * K.size, r1 = (14 + 20 * t) * K.size;
        Capsule(img, cx + std::cos(a) * r0, cy + std::sin(a) * r0, cx + std::cos(a) * r1, cy + std::sin(a) * r1,
                2 * (1 - t) + 0.6, Solid(K.core), fade, true);
      }
    }
  // Bombs are drawn with the black colour key and cannot blend: the faint
  // edge of the glow would stand as a dark disc over the lanes.
  for (uint32_t& px : img.px) {
    uint32_t r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
    if (std::max({r, g, b}) < 48) px = 0;
  }
  return img;
}

// ---- HUD: gauges, gauge levels, classes, option icons

// A gauge of n 4-pixel segments; clear zone from segment clearAt on.
Image Gauge(int n, bool lit, bool hard) {
  Image g(n * 4, 12);
  int clearAt = n * 4 / 5;
  for (int i = 0; i < n; ++i) {
    uint32_t top, bottom;
    if (hard) {
      top = Rgb(255, 200, 120), bottom = Rgb(230, 70, 30);
    } else if (i >= clearAt) {
      top = Rgb(255, 170, 190), bottom = Rgb(240, 40, 90);
    } else {
      top = Rgb(170, 230, 255), bottom = Rgb(40, 120, 240);
    }
    if (!lit) top = Scale(top, 0.22), bottom = Scale(bottom, 0.22);
    for (int y = 1; y < 11; ++y)
      for (int x = 0; x < 3; ++x) g.Set(i * 4 + x, y, Mix(top, bottom, (y - 1) / 9.0));
    if (lit) g.Set(i * 4 + 1, 2, Mix(top, Rgb(255, 255, 255), 0.6));
  }
  return g;
}

// Gauges 200 x 12 (player 1 at x 0, player 2 mirrored at x 200): bar y 0,
// background y 14, hard bar y 28, hard background y 42; the wide gauge of
// double play 400 x 12 at y 56, 70, 84, 98. Gauge levels 36 x 12 at
// (40k, 112); classes SS..E 24 x 20 at (24k, 126); option icons 38 x 10 at
// (40 (k mod 8), 148 + 12 (k div 8)) for option k + 1.
Image HudSheet() {
  Image img(400, 184);
  const int ys[4] = {0, 14, 28, 42};
  for (int v = 0; v < 4; ++v) {
    bool lit = v == 0 || v == 2, hard = v >= 2;
    Image g = Gauge(50, lit, hard);
    img.Paste(g, 0, ys[v]);
    img.Paste(g.MirrorX(), 200, ys[v]);
    img.Paste(Gauge(100, lit, hard), 0, 56 + ys[v]);
  }
  struct Level {
    const char* text;
    uint32_t c;
  } levels[4] = {{"LOW", Rgb(230, 80, 90)}, {"SAFE", Rgb(90, 170, 255)}, {"CLEAR", Rgb(90, 240, 140)},
                 {"MAX", Rgb(255, 220, 90)}};
  for (int k = 0; k < 4; ++k) {
    int x = 40 * k, y = 112;
    FillRoundRect(img, x + 0.5, y + 0.5, 35, 11, 3, Solid(Scale(levels[k].c, 0.3)));
    StrokeRoundRect(img, x + 0.5, y + 0.5, 35, 11, 3, 1, Solid(levels[k].c));
    PixelText(img, x + (36 - PixelTextWidth(levels[k].text)) / 2, y + 2, levels[k].text, Mix(levels[k].c, Rgb(255, 255, 255), 0.6));
    img.Solidify(x + 2, y + 1, 32, 10);
  }
  const char* classes[7] = {"SS", "S", "A", "B", "C", "D", "E"};
  const uint32_t classTop[7] = {Rgb(255, 255, 255), Rgb(255, 246, 180), Rgb(200, 255, 220), Rgb(190, 220, 255),
                                Rgb(230, 200, 255), Rgb(200, 200, 210), Rgb(170, 170, 180)};
  const uint32_t classBottom[7] = {Rgb(255, 190, 60), Rgb(250, 170, 20), Rgb(40, 210, 120), Rgb(50, 120, 250),
                                   Rgb(150, 70, 230), Rgb(110, 110, 130), Rgb(90, 90, 100)};
  for (int k = 0; k < 7; ++k) {
    StrokeStyle st{14, 8, 2.8, 10, 0.1};
    double w = StrokeTextWidth(classes[k], st);
    double x = 24 * k + (24 - w) / 2 - 0.7, y = 126 + 2;
    StrokeText(img, x, y, classes[k], st, Solid(Rgb(10, 10, 24)), 2.6);
    StrokeText(img, x, y, classes[k], st, VGradient(classTop[k], classBottom[k], y, y + 14));
  }
  const char* options[17] = {"HIDDEN", "SUDDEN", "HID+SD", "STLTH", "RANDOM", "SHUFFL", "S-RAN", "MIRROR", "ACCEL",
                             "KELV",   "5KEYS",  "7KEYS",  "DOUBLE", "BATTLE", "AUTO",  "REPLAY", "1LIFE"};
  const uint32_t optColour[17] = {Rgb(120, 200, 255), Rgb(120, 200, 255), Rgb(120, 200, 255), Rgb(120, 200, 255),
                                  Rgb(255, 170, 90),  Rgb(255, 170, 90),  Rgb(255, 130, 60),  Rgb(255, 170, 90),
                                  Rgb(140, 240, 160), Rgb(140, 240, 160), Rgb(200, 200, 220), Rgb(200, 200, 220),
                                  Rgb(200, 200, 220), Rgb(200, 200, 220), Rgb(255, 230, 90),  Rgb(255, 230, 90),
                                  Rgb(255, 90, 110)};
  for (int k = 0; k < 17; ++k) {
    int x = 40 * (k % 8), y = 148 + 12 * (k / 8);
    uint32_t c = optColour[k];
    FillRoundRect(img, x + 0.5, y + 0.5, 37, 9, 2, Solid(Scale(c, 0.22)));
    StrokeRoundRect(img, x + 0.5, y + 0.5, 37, 9, 2, 1, Solid(Scale(c, 0.8)));
    PixelText(img, x + (38 - PixelTextWidth(options[k])) / 2, y + 1, options[k], Mix(c, Rgb(255, 255, 255), 0.5));
    img.Solidify(x + 1, y + 1, 36, 8);
  }
  return img;
}

// ---- backgrounds and layers

// Screen layout of the one- and two-field skins (default.brd, kvt_scr.brd).
constexpr int kField1X = 12;
constexpr int kBga1X = 218, kBga1Y = 16, kBga1 = 256;  // one field
constexpr int kBga2X = 226, kBga2Y = 20, kBga2 = 188;  // two fields
constexpr int kCountY = 292, kCountStep = 13;

// The empty screen every background starts from.
Image BaseBackground(const Theme& t) {
  Image img(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      double v = y / 479.0;
      uint32_t c = Mix(t.bgTop, t.bgBottom, v);
      // Faint diagonal weave.
      if (((x + y) % 24 == 0) || ((x - y + 960) % 24 == 0)) c = Mix(c, t.bgLine, 0.35);
      img.Set(x, y, c);
    }
  img.Solidify(0, 0, 640, 480);
  return img;
}

void Panel(Image& img, const Theme& t, double x, double y, double w, double h) {
  FillRoundRect(img, x, y, w, h, 4, VGradient(Mix(t.panel, t.bgTop, 0.2), t.panel, y, y + h), 0.92);
  StrokeRoundRect(img, x, y, w, h, 4, 1, Solid(t.panelEdge), 0.8);
}

const char* const kGradeWords[5] = {"PERFECT", "GREAT", "GOOD", "BAD", "POOR"};
const uint32_t kGradeColours[5] = {Rgb(255, 236, 140), Rgb(255, 200, 70), Rgb(110, 230, 130), Rgb(180, 140, 255),
                                   Rgb(255, 110, 120)};

// Judgement counter labels, judge points and max combo of one player; x is
// the left of the column.
void CounterLabels(Image& img, const Theme& t, int x) {
  for (int g = 0; g < 5; ++g) PixelText(img, x, kCountY + 2 + g * kCountStep, kGradeWords[g], kGradeColours[g], Rgb(6, 6, 16));
  PixelText(img, x, 360, "J-PTS", Rgb(255, 214, 120), Rgb(6, 6, 16));
  PixelText(img, x, 373, "MAX", Rgb(130, 210, 255), Rgb(6, 6, 16));
  (void)t;
}

// The HUD row under a field: score label and percent sign.
void FieldFootLabels(Image& img, const Theme& t, int fx) {
  Panel(img, t, fx + 0.5, 430.5, kFieldW - 1, 49);
  PixelText(img, fx + 5, 451, "SCORE", Rgb(170, 190, 230), Rgb(6, 6, 16));
  PixelText(img, fx + 191, 451, "%", Rgb(170, 190, 230), Rgb(6, 6, 16));
}

void Logo(Image& img, double x, double y, double size, const Theme& t) {
  StrokeStyle st{size, size * 0.6, size * 0.14, size * 0.78, 0.18};
  StrokeText(img, x, y, "KELVTORVIX", st, Solid(Rgb(6, 6, 18)), size * 0.12);
  StrokeText(img, x, y, "KELVTORVIX", st, [&](double px, double) {
    return Mix(t.accent, t.accent2, (px - x) / StrokeTextWidth("KELVTORVIX", st));
  });
}

// Background of the one- and two-field skins; decorations of the lone
// field live where the second field and its layers cover them.
Image PlayBackground(const Theme& t) {
  Image img = BaseBackground(t);
  // BGA of one field.
  FillRoundRect(img, kBga1X - 1, kBga1Y - 1, kBga1 + 2, kBga1 + 2, 1, Solid(Mix(t.panel, Rgb(0, 0, 0), 0.4)));
  StrokeRoundRect(img, kBga1X - 1.5, kBga1Y - 1.5, kBga1 + 3, kBga1 + 3, 2, 1, Solid(t.panelEdge));
  Logo(img, kBga1X + 44, kBga1Y + 118, 16, t);
  // Shared fields.
  PixelText(img, 220, 4, "STAGE", Rgb(130, 146, 190), Rgb(6, 6, 16));
  PixelText(img, 368, 4, "FPS", Rgb(130, 146, 190), Rgb(6, 6, 16));
  Panel(img, t, 217.5, 276.5, 206, 16);
  Panel(img, t, 217.5, 288.5, 102, 98);
  CounterLabels(img, t, 221);
  Panel(img, t, 217.5, 398.5, 206, 34);
  PixelText(img, 276, 403, "BPM", Rgb(255, 214, 120), Rgb(6, 6, 16));
  PixelText(img, 304, 419, "/", Rgb(170, 190, 230), Rgb(6, 6, 16));
  PixelText(img, 378, 419, "%", Rgb(170, 190, 230), Rgb(6, 6, 16));
  Logo(img, 262, 444, 10, t);
  FieldFootLabels(img, t, kField1X);
  // The lone field's side of the screen.
  Panel(img, t, 482.5, 16.5, 140, 256);
  Logo(img, 489, 40, 12.5, t);
  PixelText(img, 498, 64, "SINGLE PLAY", Rgb(150, 166, 210), Rgb(6, 6, 16));
  for (int i = 0; i < 6; ++i) {
    double cx = 552, cy = 160, r = 14 + i * 9;
    StrokeCircle(img, cx, cy, r, 1, Solid(Mix(t.accent, t.accent2, i / 5.0)), 0.25 + 0.1 * (5 - i));
  }
  PixelText(img, 504, 250, "7 KEYS + SCR", Rgb(120, 136, 180), Rgb(6, 6, 16));
  for (int i = 0; i < 23; ++i) {
    double hgt = 10 + 40 * std::fabs(std::sin(i * 0.7) * std::cos(i * 0.23));
    for (int y = 0; y < static_cast<int>(hgt); y += 3)
      img.Fill(490 + i * 6, 460 - y, 4, 2, Mix(t.accent, t.accent2, y / 50.0));
  }
  return img;
}

// Layers of the two-field screen: the second field's surroundings (212 x
// 480 at (428, 0), transparent over the field) at (0, 0); the middle
// column with the smaller BGA frame (211 x 261 at (217, 15), transparent
// over the BGA) at (212, 0); the second player's counter panel (102 x 100 at
// (322, 286)) at (212, 264).
Image LayerSheet(const Theme& t) {
  Image base = BaseBackground(t);
  Image img(424, 480);
  // Second field: only the margins and the HUD row are opaque.
  Image right = base.Crop(428, 0, 212, 480);
  FieldFootLabels(right, t, 0);
  for (int y = 0; y < 428; ++y)
    for (int x = 0; x < 206; ++x) right.Set(x, y, 0);
  img.Paste(right, 0, 0);
  // Middle column.
  Image mid = base.Crop(217, 15, 211, 261);
  int hx = kBga2X - 217, hy = kBga2Y - 15;
  StrokeRoundRect(mid, hx - 1.5, hy - 1.5, kBga2 + 3, kBga2 + 3, 2, 1, Solid(t.panelEdge));
  PixelText(mid, 80, 226, "1P  VS  2P", Rgb(150, 166, 210), Rgb(6, 6, 16));
  Logo(mid, 42, 240, 10, t);
  for (int y = 0; y < kBga2; ++y)
    for (int x = 0; x < kBga2; ++x) mid.Set(hx + x, hy + y, 0);
  img.Paste(mid, 212, 0);
  // Second player's counters.
  Image moved(102, 100);
  moved.Paste(base.Crop(322, 286, 102, 100), 0, 0);
  Panel(moved, t, 0.5, 2.5, 101, 97);
  for (int g = 0; g < 5; ++g)
    PixelText(moved, 3, kCountY + 2 + g * kCountStep - 286, kGradeWords[g], kGradeColours[g], Rgb(6, 6, 16));
  PixelText(moved, 3, 360 - 286, "J-PTS", Rgb(255, 214, 120), Rgb(6, 6, 16));
  PixelText(moved, 3, 373 - 286, "MAX", Rgb(130, 210, 255), Rgb(6, 6, 16));
  moved.Solidify(0, 0, 102, 100);
  img.Paste(moved, 212, 264);
  return img;
}

// Background of the double-play skin: two fields side by side at x 12 and
// 216, everything else in the right column from x 424.
Image DoublePlayBackground(const Theme& t) {
  Image img = BaseBackground(t);
  FillRoundRect(img, 429, 15, 206, 206, 1, Solid(Mix(t.panel, Rgb(0, 0, 0), 0.4)));
  StrokeRoundRect(img, 428.5, 14.5, 207, 207, 2, 1, Solid(t.panelEdge));
  Logo(img, 448, 104, 13, t);
  PixelText(img, 430, 3, "STAGE", Rgb(130, 146, 190), Rgb(6, 6, 16));
  PixelText(img, 578, 3, "FPS", Rgb(130, 146, 190), Rgb(6, 6, 16));
  Panel(img, t, 427.5, 225.5, 210, 16);
  Panel(img, t, 427.5, 245.5, 210, 98);
  for (int g = 0; g < 5; ++g)
    PixelText(img, 434, 251 + g * 13, kGradeWords[g], kGradeColours[g], Rgb(6, 6, 16));
  PixelText(img, 434, 319, "J-PTS", Rgb(255, 214, 120), Rgb(6, 6, 16));
  PixelText(img, 434, 332, "MAX", Rgb(130, 210, 255), Rgb(6, 6, 16));
  Panel(img, t, 427.5, 349.5, 210, 34);
  PixelText(img, 484, 354, "BPM", Rgb(255, 214, 120), Rgb(6, 6, 16));
  PixelText(img, 512, 370, "/", Rgb(170, 190, 230), Rgb(6, 6, 16));
  PixelText(img, 586, 370, "%", Rgb(170, 190, 230), Rgb(6, 6, 16));
  Logo(img, 474, 404, 10, t);
  PixelText(img, 466, 424, "DOUBLE PLAY", Rgb(150, 166, 210), Rgb(6, 6, 16));
  Panel(img, t, 12.5, 430.5, 403, 49);
  PixelText(img, 17, 451, "SCORE", Rgb(170, 190, 230), Rgb(6, 6, 16));
  PixelText(img, 395, 451, "%", Rgb(170, 190, 230), Rgb(6, 6, 16));
  return img;
}

}  // namespace

void GenerateSkinPictures(const std::string& kvtfiles) {
  Save(kvtfiles, "sysfont.bmp", SysFontSheet());
  Save(kvtfiles, "numbers.bmp", NumberSheet());
  Save(kvtfiles, "judge.bmp", JudgeSheet());
  Save(kvtfiles, "bomb.bmp", BombSheet());
  Save(kvtfiles, "hud.bmp", HudSheet());
  for (const Theme* t : {&kMidnight, &kAurora}) {
    std::string s = t->suffix;
    Save(kvtfiles, "notes" + s + ".bmp", NotesSheet(*t));
    Save(kvtfiles, "field" + s + ".bmp", FieldSheet(*t));
    Save(kvtfiles, "playbg" + s + ".bmp", PlayBackground(*t));
    Save(kvtfiles, "layers" + s + ".bmp", LayerSheet(*t));
  }
  Save(kvtfiles, "playbg_dp.bmp", DoublePlayBackground(kMidnight));
}

}  // namespace kvt::datagen
