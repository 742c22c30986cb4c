/*
 * Draws the moving parts of the play screen on the back buffer from the skin tables and the play
 * state. AnimateClips stores each clip's frame in Current, and the sprite drawing only reads it,
 * so it has to run earlier in a frame for the sprites to keep up. DrawJudge draws the judgement
 * sprite first and hangs the combo-break count, status sprite and combo digits on that sprite's
 * right edge. It also writes to the play state, clearing a grade or effect flag once its second is
 * over.
 */
#include "screen/sprites.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/common/settings.h"
#include "engine/chart.h"
#include "engine/common/numbers.h"
#include "engine/play_state.h"
#include "media/display.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "screen/transitions.h"

namespace kvt {

SpriteState sprites;

namespace {

constexpr double Deg = 3.1415 / 180;

const Surface* SkinSurface(uint8_t index) { return skin.SkinSurfaces[index].get(); }

// The whole text as a number (blanks around it allowed), as the number
// formatting takes it; false for anything else.
bool TextNumber(const std::string& text, double& out) {
  const std::string t(Trim(text));
  if (t.empty()) return false;
  char* end = nullptr;
  if (t.find_first_of("xXpPnNiI") != std::string::npos) return false;  // no hex, inf or nan
  out = std::strtod(t.c_str(), &end);
  return end && *end == '\0' && std::isfinite(out);
}

// Whole number of at least minDigits digits, halves away from zero.
std::string PaddedWhole(double magnitude, int minDigits) {
  // A finite double prints at most 309 digits and a sign with %.0f, so 400 bytes are enough.
  char buf[400];
  double r = std::floor(magnitude + 0.5);
  std::snprintf(buf, sizeof buf, "%.0f", r);
  std::string s = buf;
  if (minDigits > 0 && static_cast<int>(s.size()) < minDigits) s.insert(0, minDigits - s.size(), '0');
  return s;
}

// The number pattern of c zeros, ";-", c - 1 zeros.
std::string FormatDigits(const std::string& text, int c) {
  // With c = 3, "7" becomes "007" and "-7" becomes "-07", because the minus sign takes one of the
  // places. Text that is not a number passes through unchanged.
  double v;
  if (!TextNumber(text, v)) return text;
  if (v >= 0) return PaddedWhole(v, c);
  return "-" + PaddedWhole(-v, c - 1);
}

bool IsAscii(const std::string& s) {
  for (unsigned char ch : s)
    if (ch >= 0x80) return false;
  return true;
}

const Rect* ClipFrame(int32_t id) {
  if (id < 0 || id > 255) return nullptr;
  return &skin.ClipSprites[static_cast<size_t>(id)].Current;
}

}  // namespace

void DrawSkinSprite(Surface* back, const SkinRect& r, int32_t x, int32_t y) {
  if (!SkinRectDefined(r)) return;
  const ClipSprite& c = skin.ClipSprites[r.Res];
  back->BltFast(x, y, skin.SkinSurfaces[c.Surface].get(), &c.Current, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
}

void AnimateClips() {
  for (int i = 0; i <= skin.ClipCount && i < 256; ++i) {
    ClipSprite& c = skin.ClipSprites[skin.ClipList[static_cast<size_t>(i)]];
    // Frames must really hold FrameCount entries, since the index below is checked against
    // FrameCount alone.
    if (c.FrameCount <= 0 || c.Frames.size() < static_cast<size_t>(c.FrameCount)) continue;
    int32_t f;
    if (c.Mode == 1) {
      // An interval that rounds to 0 would divide by zero. With 50 ms and 4 frames, a play time of
      // 230 ms gives 230 / 50 = 4, then 4 % 4 = frame 0.
      int32_t iv = iround(c.Interval);
      if (iv == 0) continue;
      f = (play.PlayTimeMs / iv) % c.FrameCount;
    } else if (c.Mode == 2) {
      if (!(c.Interval > 0)) continue;
      f = iround((play.PlayPosition - play.CurrentMeasureStart) / c.Interval) % c.FrameCount;
    } else {
      continue;
    }
    // The remainder is negative while the time or position is negative; the clip then keeps the
    // frame it had.
    if (f >= 0 && f < c.FrameCount) c.Current = c.Frames[static_cast<size_t>(f)];
  }
}

void DrawNumber(const NumberFont& font, int32_t x, int32_t y, const std::string& text, int16_t digits,
                const Surface* source) {
  Surface* back = display.BackBuffer.get();
  const Surface* src = source ? source : SkinSurface(font.Surface);
  if (!back || !src) return;
  std::string t = digits > 0 ? FormatDigits(text, digits) : text;
  std::string bytes;
  if (IsAscii(t)) bytes = std::move(t);
  else EncodeCP932(t, bytes);
  if (bytes.empty()) return;
  const int64_t advance = int64_t{font.Width} + font.Spacing;
  const size_t n = bytes.size() - 1;
  // A zero is skipped only while the next byte is "/" or a digit, so "007" draws just the 7, "000"
  // its last 0, and "0.5" keeps its 0. Skipped zeros still take up their place, which keeps the
  // number right-aligned.
  bool leading = true;
  int64_t shift = 0, acc = 0;
  for (size_t i = 0; i <= n; ++i) {
    if (i + 1 <= n) {
      unsigned char next = static_cast<unsigned char>(bytes[i + 1]);
      if (!(next >= 47 && next <= 57)) leading = false;
    } else {
      leading = false;
    }
    unsigned char ch = static_cast<unsigned char>(bytes[i]);
    int g;
    if (ch == '-') {
      g = 11;
    } else if (ch == '.') {
      g = 12;
    } else if (ch == ':') {
      g = 13;
      // A colon is drawn 3 pixels to the left and whatever follows it 6, as shift is added to acc
      // both before and after drawing. With an advance of 10, "1:05" lands at offsets 0, 7, 14 and
      // 24.
      shift = 3;
    } else {
      g = ch - 47;
    }
    if (g == 1 && leading && i < n) continue;  // a leading zero stays blank
    leading = false;
    acc += shift;
    if (g >= 0 && g <= 15) {
      int64_t gx = x + advance * static_cast<int64_t>(i) - acc;
      if (gx >= INT32_MIN && gx <= INT32_MAX)
        BltFastClipped(back, skin.ScreenRect, static_cast<int32_t>(gx), y, src, font.Glyphs[static_cast<size_t>(g)],
                       DDBLTFAST_SRCCOLORKEY);
    }
    acc += shift;
    shift = 0;
    // Zeros after a leading minus are blanked too: "-07" draws the minus, a gap and the 7.
    if (g == 11 && i == 0) leading = true;
  }
}

void DrawJudge(int32_t slot, bool blink) {
  if (slot < 0 || slot > 1) return;
  const int32_t p = chart.SidePlayer[slot];
  if (p < 0 || p > 1) return;
  Surface* back = display.BackBuffer.get();
  int32_t& zoom = sprites.JudgeZoom;
  // Each player's call starts unzoomed, so one player's pop never enlarges
  // the other's sprite.
  zoom = 0;
  const int32_t g = play.LastGrade[p];
  // PERFECT (4) is drawn in both blink phases, the other grades only while blink is set.
  if ((g <= -1 || !blink) && g != 4) return;
  if (g < 0 || g > 4) return;
  const uint32_t now = timeGetTime();
  // The unsigned subtraction stays right when the millisecond clock wraps around.
  const int32_t t = static_cast<int32_t>(now - static_cast<uint32_t>(play.LastJudgeTime[p]));
  if (t > 1000) {
    play.LastGrade[p] = -1;
    return;
  }
  const bool stretch = !settings.DontStretch;
  if (stretch) {
    if (t > 900) {
      // Over the last 100 ms the sprite grows taller, from 0 to 33 extra pixels.
      zoom = (t - 900) / 3;
    } else {
      int32_t m = iround(play.PlayPosition) % POSITIONS_PER_BEAT;
      if (m < 8) zoom = iround(12 - 1.5 * m);
    }
  }
  const SkinRect& R = skin.JudgeSpriteRects[p][g];
  const ClipSprite& C = skin.ClipSprites[R.Res];
  int64_t left = R.X, top = R.Y, right = int64_t{R.X} + C.Width, bottom = int64_t{R.Y} + C.Height;
  if (stretch) {
    double fade = std::max(100 - t, 0) / 100.0;
    // The left edge starts 20 pixels out and falls back quadratically: 5 pixels at 50 ms, none
    // from 100 ms on.
    int32_t pop = iround(fade * fade * 20);
    int32_t q = iround(play.PlayPosition) % POSITIONS_PER_MEASURE;
    int32_t a = q < 8 ? 1 : 0;
    left -= int64_t{a} * q + pop;
    top -= zoom / 2;
    right += 2 * int64_t{a} * q;
    bottom += zoom / 2;
  }
  Rect dest{SaturatedInt32(left), SaturatedInt32(top), SaturatedInt32(right), SaturatedInt32(bottom)};
  if (!back || back->Blt(&dest, SkinSurface(C.Surface), &C.Current, DDBLT_KEYSRC) != DD_OK) return;

  if (blink && play.ComboBreakShown) {
    int32_t since = static_cast<int32_t>(now - static_cast<uint32_t>(play.ComboBreakTime));
    if (since > 1000) play.ComboBreakShown = false;
    char count[64];
    std::snprintf(count, sizeof count, "%.7g", static_cast<double>(play.ComboBreakCount));
    DrawNumber(skin.NumberFonts[skin.ComboFont], SaturatedInt32(iround(dest.right - std::floor(rnd() * 10) + 5)),
               SaturatedInt32(int64_t{R.Y} - since / 10), count, 1);
  }
  // The combo digits get a zoom of their own, so the sprite's is dropped here. A milestone starts
  // them at 100 extra pixels, down to 25 after 500 ms.
  zoom = 0;
  if (blink && play.ComboMilestoneShown) {
    int32_t since = static_cast<int32_t>(now - static_cast<uint32_t>(play.ComboMilestoneTime));
    if (since > 1000) play.ComboMilestoneShown = false;
    if (stretch) {
      double v = (1000.0 - since) / 100.0;
      zoom = iround(v * v);
    }
  }
  const int32_t sp = chart.SidePlayer[p];
  if (sp < 0 || sp > 1 || play.ComboDigitCount[sp] == -1) return;
  // This is the index of the last digit, not a count: k = 2 draws three digits.
  const int32_t k = play.ComboDigitCount[p];
  if (k < 0 || k > 4) return;

  int32_t s = 0;
  if (t < 100 && zoom == 0) {
    s = 100 - t;
    // At t = 20, s is 80 and the digits grow by 16 pixels, or by 32 when the last digit is 0. A
    // running milestone zoom takes precedence.
    if (stretch) zoom = (play.ComboDigits[p][k] == 0 ? 2 : 1) * (s / 5);
  }
  const int32_t statusY = SaturatedInt32(int64_t{R.Y} + C.Height);
  if (blink) {
    int32_t sx = iround(dest.right + std::sqrt(static_cast<double>(s)));
    auto status = [&](int32_t id, int32_t x, const Rect* frame) {
      const ClipSprite& sc = skin.ClipSprites[static_cast<size_t>(id & 0xFF)];
      const Rect* f = frame ? frame : ClipFrame(id);
      return f && back->BltFast(x, statusY, SkinSurface(sc.Surface), f, DDBLTFAST_SRCCOLORKEY) == DD_OK;
    };
    bool ok;
    if (options.SuddenDeath) {
      ok = status(skin.PressureClip, sx, nullptr);
    } else if (play.Combo[p] == play.MaxCombo[p]) {
      bool clean = play.JudgeCounts[p][3] == 0 && play.JudgeCounts[p][4] == 0;
      ok = status(clean ? skin.NoMissClip : skin.MaxComboClip, sx, nullptr);
    } else {
      ok = status(skin.ComboGraphBgClip, dest.right, nullptr);
      if (ok && play.MaxCombo[p] > 0) {
        const ClipSprite& bar = skin.ClipSprites[static_cast<size_t>(skin.ComboGraphClip & 0xFF)];
        Rect cut = bar.Current;
        // The bar is cut to the combo's share of the maximum: a width of 100 with combo 30 of 120
        // shows 25 pixels. An empty cut is not drawn and counts as success, so the digits still
        // follow.
        cut.right = cut.left + static_cast<int32_t>(int64_t{bar.Width} * play.Combo[p] / play.MaxCombo[p]);
        ok = cut.right <= cut.left || status(skin.ComboGraphClip, dest.right, &cut);
      }
    }
    if (!ok) return;
  }

  const NumberFont& F = skin.NumberFonts[skin.ComboFont];
  const Surface* fontSurface = SkinSurface(F.Surface);
  int64_t x = dest.right;
  for (int32_t j = 0; j <= k; ++j) {
    // The digits ride a sine wave 3 pixels high that advances 180 degrees every 24 positions.
    // Three digits are 60 degrees apart.
    double w = std::sin(((180 / (k + 1)) * j + (play.PlayPosition / 24) * 180) * Deg);
    int32_t digit = play.ComboDigits[p][j];
    if (digit < 0 || digit > 9) return;
    int64_t dtop = iround(R.Y - (zoom / 2) - 3 * w);
    Rect d{SaturatedInt32(x), SaturatedInt32(dtop), SaturatedInt32(x + F.Width), SaturatedInt32(dtop + int64_t{F.Height} + zoom)};
    // Glyph 0 is "/", so digit d is glyph d + 1.
    if (back->Blt(&d, fontSurface, &F.Glyphs[static_cast<size_t>(digit + 1)], DDBLT_KEYSRC) != DD_OK) return;
    x += F.Width;
  }
}

}  // namespace kvt
