#include "screen/transitions.h"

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

// Until the shutter is drawn, a closing or opening fade shows the frame as
// it is.
void DrawShutter(float) {}

}  // namespace kvt
