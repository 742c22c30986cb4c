#include "engine/play_graph.h"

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
  x1 = clampCoord(x1), y1 = clampCoord(y1), x2 = clampCoord(x2), y2 = clampCoord(y2);
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  s->SetForeColor(color);
  s->SetFillColor(color);
  s->SetFillStyle(1);
  // An empty rectangle draws nothing.
  if (x2 - x1 < 1 || y2 - y1 < 1) return;
  s->DrawLine(x1, y1, x2, y1);
  s->DrawLine(x1, y2 - 1, x2, y2 - 1);
  s->DrawLine(x1, y1, x1, y2);
  s->DrawLine(x2 - 1, y1, x2 - 1, y2);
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
