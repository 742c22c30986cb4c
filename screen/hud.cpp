/*
 * Draws one player's play-screen display onto the back buffer, reading scores and gauges from play
 * and positions from the skin. The option icons take a detour: SetOptionIndicators turns the
 * settings into slot numbers in hud, and DrawPlayerHud reads just those, so it has to be called
 * again after an option changes. Later draws cover earlier ones, which fixes the order of gauge
 * background, bar and icons.
 */
#include "screen/hud.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/common/settings.h"
#include "engine/common/numbers.h"
#include "engine/common/numfmt.h"
#include "engine/judge.h"
#include "engine/play_state.h"
#include "media/display.h"
#include "platform/clock.h"
#include "screen/play_screen_state.h"
#include "screen/skin.h"
#include "screen/sprites.h"

namespace kvt {

HudState hud;

namespace {

void DrawNumberAt(const SkinRect& r, const std::string& text) {
  if (!SkinRectDefined(r)) return;
  DrawNumber(skin.NumberFonts[r.Res], r.X, r.Y, text, r.W);
}

// floor of a gauge value as text (gauges are 0..100).
std::string WholeText(double v) {
  // NaN and infinity have no integer form and show as 0; the clamp keeps the cast below within
  // int64_t.
  if (!std::isfinite(v)) return "0";
  return std::to_string(static_cast<int64_t>(std::floor(std::clamp(v, -1e15, 1e15))));
}

// The gauge fill flickers below the eased value: it sinks for 300 ms after
// a judgement and then wobbles at random; a steady tip marks the value.
void DrawGaugeBar(Surface* back, int32_t i) {
  const SkinRect& B = options.HardGauge ? skin.ExGaugeBarRects[i] : skin.GaugeBarRects[i];
  if (!SkinRectDefined(B)) return;
  const ClipSprite& C = skin.ClipSprites[B.Res];
  const Surface* sheet = skin.SkinSurfaces[C.Surface].get();
  const double S = skin.GaugeStep;
  // The step cancels out in width(), apart from rounding: a 200-pixel sprite at v = 50 with S = 2
  // gives 20000 / 200 = 100 pixels. A unit of 0 would divide by zero.
  const int32_t unit = iround(100 * S);
  if (unit == 0) return;
  auto width = [&](double v) { return static_cast<int64_t>(iround(C.Width * v * S)) / unit; };

  // Subtracting as unsigned keeps the age right when the millisecond clock wraps.
  const int32_t a = static_cast<int32_t>(timeGetTime() - static_cast<uint32_t>(play.LastJudgeTime[i]));
  const int32_t t = std::min(a, 500);
  const double shown = std::floor(play.GaugeDisplay[i]);
  // In the first 300 ms the fill sinks by one per 20 ms plus a random part, so by 10 and that part
  // at 200 ms. After that the whole drop is random, its factor growing from 10 to 16 as t reaches
  // its cap of 500.
  double v;
  if (a > 300)
    v = iround(std::max(std::floor(shown - (t / 30) * rnd()), 0.0));
  else
    v = iround(std::max(std::floor(shown - (t / 20) - 2 * rnd()), 0.0));
  const int64_t L = width(v);
  // W is no width here but the direction: 1 fills from the left, anything else from the right edge
  // of the sprite.
  const bool leftToRight = B.W == 1;
  const int32_t top = B.Y, bottom = SaturatedInt32(int64_t{B.Y} + C.Height);

  Rect src = C.Current, dst{B.X, top, B.X, bottom};
  if (leftToRight) {
    src.right = SaturatedInt32(src.left + L);
    dst.right = SaturatedInt32(B.X + L);
  } else {
    // The right-hand end of the sprite is used and pinned to the right edge, so the bar grows
    // leftwards without its picture sliding.
    src.left = SaturatedInt32(src.right - L);
    dst.right = SaturatedInt32(int64_t{B.X} + C.Width);
    dst.left = SaturatedInt32(dst.right - L);
  }
  back->Blt(&dst, sheet, &src, DDBLT_WAIT | DDBLT_KEYSRC);

  // The tip is one step wide and ends at the unflickered value: for shown = 80, a 200-pixel sprite
  // and S = 2 it covers 158 to 160. The max keeps it on the first step when the gauge is empty.
  const int64_t L2 = width(std::max(shown, 1.0) - 1);
  Rect tipSrc = C.Current, tipDst{0, top, 0, bottom};
  if (leftToRight) {
    tipDst.left = SaturatedInt32(B.X + L2);
    tipDst.right = iround(tipDst.left + S);
    tipSrc.left = SaturatedInt32(C.Current.left + L2);
    tipSrc.right = iround(tipSrc.left + S);
  } else {
    tipDst.right = SaturatedInt32(int64_t{B.X} + C.Width - L2);
    tipDst.left = iround(tipDst.right - S);
    tipSrc.left = iround(static_cast<double>(C.Current.right) - static_cast<double>(L2) - S);
    tipSrc.right = iround(tipSrc.left + S);
  }
  back->Blt(&tipDst, sheet, &tipSrc, DDBLT_WAIT | DDBLT_KEYSRC);
}

}  // namespace

void SetOptionIndicators() {
  // The bits add up to the icon number, so HIDDEN with SUDDEN makes 3. STEALTH with either of them
  // goes above 4 and shows no icon.
  const int32_t hide = (settings.Hidden ? 1 : 0) + (settings.Sudden ? 2 : 0) + (settings.Stealth ? 4 : 0);
  // When both flags of a pair are set the first one tested wins, as the slot holds a single icon.
  const int32_t random = options.RandomMode ? 5 : options.ExRandomMode ? 7 : 0;
  const int32_t scroll = settings.Kelv ? 10 : settings.Accel ? 9 : 0;
  const int32_t autoplay = settings.ShowRec ? 16 : settings.DEMOMode ? 15 : 0;
  const int32_t pressure = options.SuddenDeath ? 17 : 0;
  for (int p = 0; p < 2; ++p) {
    hud.HideSlot[p] = hide <= 4 ? hide : 0;
    hud.RandomSlot[p] = random;
    hud.ScrollSlot[p] = scroll;
    hud.AutoSlot[p] = autoplay;
    hud.PressureSlot[p] = pressure;
  }
}

void DrawPlayerHud(int32_t i) {
  if (i < 0 || i > 1) return;
  Surface* back = display.BackBuffer.get();
  if (!back) return;

  DrawJudge(i, playscreen.FrameToggle);

  // Counters POOR first; the count table lists PERFECT first.
  for (int32_t grade = 0; grade <= 4; ++grade)
    DrawNumberAt(skin.JudgeCountPos[i][grade], std::to_string(play.JudgeCounts[i][4 - grade]));
  DrawNumberAt(skin.ScorePos[i], DoubleText(play.ScoreDisplay[i]));
  DrawNumberAt(skin.JPtsPos[i], FloatText(static_cast<float>(play.JPtsDisplay[i])));
  DrawNumberAt(skin.MaxComboPos[i], std::to_string(play.MaxCombo[i]));
  DrawNumberAt(skin.GaugeNumberPos[i], WholeText(play.Gauge[i]));

  // Levels: below 20, 20 to below 80, 80 to below 100, full.
  const double k = std::floor(play.Gauge[i] / 20.0);
  // k counts whole fifths: 79.9 gives 3 and level 1, 80 gives 4 and level 2, 100 gives 5 and level
  // 3. A gauge outside these steps gets no sprite.
  const int32_t level = k == 0 ? 0 : (k >= 1 && k <= 3) ? 1 : k == 4 ? 2 : k == 5 ? 3 : -1;
  if (level >= 0) DrawSkinSprite(back, skin.FanRects[i][level], skin.FanRects[i][level].X, skin.FanRects[i][level].Y);

  const SkinRect& bg = options.HardGauge ? skin.ExGaugeBgRects[i] : skin.GaugeBgRects[i];
  DrawSkinSprite(back, bg, bg.X, bg.Y);
  DrawGaugeBar(back, i);

  // Without a maximum there is no ratio to divide for, so no class is shown.
  if (play.JPtsMax[i] > 0) {
    const uint8_t c = ClassFromRatio(play.JPts[i] / static_cast<float>(play.JPtsMax[i]));
    if (c <= 6) {
      const SkinRect& r = skin.ClassRects[i][c];
      // Rises a pixel every 12 units and drops back on the beat.
      DrawSkinSprite(back, r, r.X, r.Y - (iround(play.PlayPosition) % POSITIONS_PER_BEAT) / 12);
    }
  }

  const int32_t slots[5] = {hud.HideSlot[i], hud.RandomSlot[i], hud.AutoSlot[i], hud.ScrollSlot[i],
                            hud.PressureSlot[i]};
  for (int32_t v : slots) {
    // The slot number is also the index into the skin's icon table, hence the upper bound.
    if (v <= 0 || v >= SKIN_OPTIONS) continue;
    const SkinRect& r = skin.OptionIcons[i][v];
    DrawSkinSprite(back, r, r.X, r.Y);
  }
}

}  // namespace kvt
