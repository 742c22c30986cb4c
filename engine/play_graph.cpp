#include "engine/play_graph.h"

#include <algorithm>
#include <utility>

#include "media/display.h"

namespace kvt {

namespace {
// Coordinates come from chart ratios; beyond this nothing lands on a
// 300 x 203 surface anyway, and the line walk stays short.
constexpr int32_t kFar = 1 << 20;
int32_t clampCoord(int32_t v) { return v < -kFar ? -kFar : (v > kFar ? kFar : v); }
}  // namespace

void GraphBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) {
  Surface* s = display.GraphSurface.get();
  if (!s) return;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  s->SetForeColor(color);
  s->SetFillColor(color);
  // Cut to the surface; an empty rectangle draws nothing.
  Rect r{std::max(x1, 0), std::max(y1, 0), std::min(x2, s->Width()), std::min(y2, s->Height())};
  if (r.right <= r.left || r.bottom <= r.top) return;
  // GDI colours hold red in the low byte; the surface wants 0xRRGGBB.
  const uint32_t rgb = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
  s->BltColorFill(&r, s->MapRGB(rgb));
}

void GraphLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) {
  Surface* s = display.GraphSurface.get();
  if (!s) return;
  s->SetForeColor(color);
  s->DrawLine(clampCoord(x1), clampCoord(y1), clampCoord(x2), clampCoord(y2));
}

void GraphText(int32_t x, int32_t y, const std::string& text, uint32_t backColor) {
  Surface* s = display.GraphSurface.get();
  if (!s) return;
  s->SetFontBackColor(backColor);
  s->DrawText(clampCoord(x), clampCoord(y), text, false);
}

}  // namespace kvt
