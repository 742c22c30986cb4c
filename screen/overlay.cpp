/*
 * Keeps a global list of timed text lines, oldest in slot 0, and draws it with an animation worked
 * out from each line's age. Adding a line stamps it with the current time. Drawing with expire
 * first removes old lines from the front, then computes the placements and paints them, so slot
 * numbers agree between the two steps.
 */
#include "screen/overlay.h"

#include <cmath>

#include "media/display.h"
#include "media/window_fonts.h"
#include "platform/clock.h"
#include "platform/surface.h"

namespace kvt {

OverlayState overlay;

namespace {
constexpr uint32_t kLifeMs = 2000;
// In the default rounding mode halves go to the even neighbour, so 2.5 gives 2.
int32_t nearest(double x) { return static_cast<int32_t>(std::nearbyint(x)); }
}  // namespace

void AddOverlayMessage(const std::string& text, bool newLine) {
  OverlayState& o = overlay;
  if (newLine) {
    if (o.OverlayLineCount >= OVERLAY_MAX_LINES) {
      // When full, slots 1 to 38 move down by one, and slot 38 then takes the new line.
      for (int32_t k = 0; k < OVERLAY_MAX_LINES - 1; k++) o.OverlayMessages[static_cast<size_t>(k)] = o.OverlayMessages[static_cast<size_t>(k + 1)];
      o.OverlayLineCount = OVERLAY_MAX_LINES;
    } else {
      o.OverlayLineCount++;
    }
  }
  // With no line yet there is nothing to replace, so the text is dropped.
  if (o.OverlayLineCount <= 0) return;
  OverlayMessage& m = o.OverlayMessages[static_cast<size_t>(o.OverlayLineCount - 1)];
  m.Text = text;
  m.Time = timeGetTime();
}

void ExpireOverlayMessages() {
  OverlayState& o = overlay;
  uint32_t now = timeGetTime();
  int32_t n = 0;
  while (n < OVERLAY_SLOTS) {
    const OverlayMessage& m = o.OverlayMessages[static_cast<size_t>(n)];
    // Stamps rise with the slot number, so the scan can stop at the first live or empty slot. The
    // sum is 64-bit because Time + 2000 could wrap in 32 bits.
    if (m.Time == 0 || !(static_cast<int64_t>(m.Time) + kLifeMs < static_cast<int64_t>(now))) break;
    n++;
  }
  if (n == 0) return;
  for (int32_t k = 0; k < OVERLAY_SLOTS; k++) {
    // With n = 2, slot 2 moves to slot 0, and the last two slots are blanked.
    if (k + n < OVERLAY_SLOTS)
      o.OverlayMessages[static_cast<size_t>(k)] = o.OverlayMessages[static_cast<size_t>(k + n)];
    else
      o.OverlayMessages[static_cast<size_t>(k)] = OverlayMessage{};
  }
  o.OverlayLineCount -= n;
  if (o.OverlayLineCount < 0) o.OverlayLineCount = 0;
}

std::array<OverlayLinePlacement, OVERLAY_SLOTS> LayoutOverlayMessages(bool expire, uint32_t now) {
  std::array<OverlayLinePlacement, OVERLAY_SLOTS> out{};
  int32_t top = 0, left = 0;
  double f = 0;
  uint32_t color = RGB(0, 255, 255);
  for (int32_t i = 0; i < OVERLAY_SLOTS; i++) {
    const OverlayMessage& m = overlay.OverlayMessages[static_cast<size_t>(i)];
    int64_t age = static_cast<int64_t>(now) - static_cast<int64_t>(m.Time);
    top += 12;
    if (expire && age < kLifeMs) {
      if (age > 1200) {
        // Slide-out: at age 1600, a is 400 and f is 0.25, so left is -160 and the colour level is
        // 128.
        int64_t a = age - 1200;
        f = std::min(1.0, std::pow(static_cast<double>(a) / 800.0, 2));
        left = nearest(-f * 640);
        int32_t c = 255 - static_cast<int32_t>(a * 255 / 800);
        color = RGB(0, c, c);
      } else if (age < 200) {
        f = std::max(0.0, 1.0 - std::sqrt(static_cast<double>(age) / 200.0));
        left = nearest(-f * 640);
        // The text stays black for the first 100 ms of the slide-in, then brightens: age 150 gives
        // 127.
        int32_t c = static_cast<int32_t>((age - 100) * 255 / 100);
        color = c > 0 ? RGB(0, c, c) : 0;
      } else {
        f = 0;
        left = 0;
        color = RGB(0, 255, 255);
      }
    } else if (!expire) {
      f = 0;
      left = 0;
      color = RGB(0, 255, 255);
    }
    out[static_cast<size_t>(i)] = {left, top, color};
    // The part of the row a sliding line has given up is taken from the lines below: f = 0.25
    // raises them 3 pixels.
    top -= nearest(f * 12);
  }
  return out;
}

void DrawOverlayMessages(bool expire, intptr_t& hDC) {
  // Runs before the back buffer test, so lines expire even when nothing can be drawn.
  if (expire) ExpireOverlayMessages();
  Surface* bb = display.BackBuffer.get();
  if (!bb) return;
  if (hDC == 0) {
    // Our surfaces are their own device context.
    hDC = reinterpret_cast<intptr_t>(bb);
    bb->SetFontBackColor(0);
    bb->SetFontTransparency(false);
  }
  Font old = bb->GetFont();
  bb->SetFont(windowfonts.OverlayFont);
  uint32_t oldColor = bb->ForeColor();
  auto places = LayoutOverlayMessages(expire, timeGetTime());
  for (int32_t i = 0; i < OVERLAY_SLOTS; i++) {
    const OverlayMessage& m = overlay.OverlayMessages[static_cast<size_t>(i)];
    if (m.Text.empty()) continue;  // an empty text draws nothing
    const OverlayLinePlacement& p = places[static_cast<size_t>(i)];
    bb->SetForeColor(p.color);
    bb->DrawText(p.left, p.top, m.Text);
  }
  bb->SetFont(old);
  bb->SetForeColor(oldColor);
}

}  // namespace kvt
