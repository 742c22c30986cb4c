/*
 * Covers and uncovers the screen with strips and paints a moving tile background. A percentage
 * becomes a strip width, and one shared loop hands the strips to a black fill or a copy from a
 * surface. The wipe runs its own frame loop over a saved copy of the screen and blocks its caller
 * until the last frame is presented.
 */
#include "screen/transitions.h"

#include <cmath>

#include "engine/chart_sounds.h"
#include "engine/common/settings.h"
#include "engine/play_state.h"
#include "media/display.h"
#include "media/pictures.h"
#include "media/present.h"
#include "platform/clock.h"

namespace kvt {

int32_t BltFastClipped(Surface* dest, const Rect& clip, int32_t x, int32_t y, const Surface* src,
                       const Rect& srcRect, uint32_t flags) {
  if (!dest || !src) return DDERR_INVALIDPARAMS;
  // 64 bits: positions far off the screen must not wrap around.
  int64_t w = int64_t{srcRect.right} - srcRect.left, h = int64_t{srcRect.bottom} - srcRect.top;
  int64_t px = x, py = y;
  if (px > clip.right || px + w < clip.left || py > clip.bottom || py + h < clip.top) return DD_OK;
  int64_t l = srcRect.left, t = srcRect.top, r = srcRect.right, b = srcRect.bottom;
  if (px < clip.left) {
    // The source start moves with the cut, and w shrinks so that the right-hand test still sees
    // the true edge: x = -40 with a 160 wide tile and a clip from 0 draws source columns 40..160
    // at 0.
    l += clip.left - px;
    w -= clip.left - px;
    px = clip.left;
  }
  if (py < clip.top) {
    t += clip.top - py;
    h -= clip.top - py;
    py = clip.top;
  }
  if (px + w > clip.right) r -= px + w - clip.right;
  if (py + h > clip.bottom) b -= py + h - clip.bottom;
  Rect cut{static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(r), static_cast<int32_t>(b)};
  return dest->BltFast(static_cast<int32_t>(px), static_cast<int32_t>(py), src, &cut, flags);
}

int32_t ShutterWidth(float percent) {
  // NaN and huge values must not reach the integer conversion.
  if (!(percent > 0)) return 0;
  if (percent >= 100) return 640;
  const int32_t w = static_cast<int32_t>(std::nearbyint(static_cast<double>(percent) * 6.4));
  return w > 640 ? 640 : w;
}

namespace {
// Calls strip(rect) for every strip of the shutter at width w.
template <typename F>
void forEachStrip(int32_t w, F strip) {
  if (w <= 0) return;
  // Left strips take rows 0 and 1 of each four, right strips rows 2 and 3, so at w = 640 they fill
  // the 480 rows together.
  for (int32_t y = 0; y <= 476; y += 4) strip(Rect{0, y, w, y + 2});
  for (int32_t y = 2; y <= 478; y += 4) strip(Rect{640 - w, y, 640, y + 2});
}
}  // namespace

void DrawShutter(float percent) {
  Surface* back = display.BackBuffer.get();
  if (!back) return;
  forEachStrip(ShutterWidth(percent), [&](const Rect& r) { back->BltColorFill(&r, 0); });
}

void DrawShutterImage(float percent, const Surface* surface) {
  Surface* back = display.BackBuffer.get();
  if (!back || !surface) return;
  forEachStrip(ShutterWidth(percent), [&](const Rect& r) { back->BltFast(r.left, r.top, surface, &r, DDBLTFAST_WAIT); });
}

void ScreenWipe(uint8_t direction) {
  const bool closing = direction == 1;
  play.TransitionStart = static_cast<int32_t>(timeGetTime());
  PlaySystemSound(4, false);
  Surface* back = display.BackBuffer.get();
  Surface* saved = display.SavedScreen.get();
  // Each frame starts from this copy. Without it an opening shutter would keep the wider strips of
  // the frames before.
  if (back && saved) saved->BltFast(0, 0, back, &display.FullScreenRect, DDBLTFAST_WAIT);
  auto restore = [&] {
    if (back && saved) back->BltFast(0, 0, saved, &display.FullScreenRect, DDBLTFAST_WAIT);
  };
  int64_t elapsed = 0;
  while (elapsed <= 200) {
    restore();
    const auto half = static_cast<float>(elapsed / 2);
    DrawShutter(closing ? half : 100 - half);
    PresentFrame(false, false);
    // The unsigned subtraction gives the right difference even when the millisecond counter wraps
    // past zero.
    elapsed = static_cast<int64_t>(static_cast<int32_t>(timeGetTime() - static_cast<uint32_t>(play.TransitionStart)));
    // A clock that went back must not keep the wipe up for ever.
    if (elapsed < 0) elapsed = 201;
  }
  // The loop can stop short of its end position, so the final state gets a frame of its own.
  restore();
  DrawShutter(closing ? 100.0f : 0.0f);
  PresentFrame(false, false);
}

void DrawScrollingTiles() {
  if (settings.DRAWLIMIT >= 3) return;
  Surface* back = display.BackBuffer.get();
  const Surface* tile = pictures.ResObjSurface.get();
  if (!back || !tile) return;
  const int32_t off = static_cast<int32_t>((timeGetTime() % 6400) / 20);
  for (int32_t i = 0; i <= 5; ++i) {
    for (int32_t k = 0; k <= 5; ++k) {
      const auto y = static_cast<int32_t>(std::nearbyint(120.0 * k - 0.75 * off));
      // Even rows move right and odd rows left. At off = 320 a row has moved two tile widths and
      // 240 pixels up, two tile heights, so the restart at 0 does not show.
      const int32_t x = k % 2 == 0 ? 160 * i - 320 + off : 160 * i - off;
      BltFastClipped(back, present.ClipRect, x, y, tile, ScrollTileRect, DDBLTFAST_WAIT);
    }
  }
}

}  // namespace kvt
