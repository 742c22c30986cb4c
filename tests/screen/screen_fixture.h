// A 32-bit display without a window, a clean skin and play state, and
// pixel helpers for the drawing tests of the play screen.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/common/settings.h"
#include "engine/common/app_path.h"
#include "engine/chart.h"
#include "engine/play_state.h"
#include "media/display.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/surface.h"
#include "screen/skin.h"
#include "screen/sprites.h"
#include "tests/support/fixtures.h"

namespace kvt {
// Rectangles compare and print in the tests.
inline bool operator==(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
}  // namespace kvt

namespace kvt::test {

class HeadlessDisplay : public Display {
 public:
  int32_t TestCooperativeLevel() override { return 0; }
  int32_t BitsPerPixel() const override { return 32; }
  bool Windowed() const override { return true; }
  Rect DrawingArea() const override { return Rect{0, 0, 640, 480}; }
  int32_t Present(const Surface&, const Rect&, const Rect&, bool) override { return 0; }
  void SetCaption(const std::string&) override {}
};

inline void StartHeadlessDisplay() {
  SetDisplayFactory([](const DisplayConfig&, int32_t* err) -> std::unique_ptr<Display> {
    if (err) *err = 0;
    return std::make_unique<HeadlessDisplay>();
  });
  InitDD();
  SetScreenMetrics();
  CreateSurfaces();
  SetDisplayFactory(nullptr);
}

// A surface of solid blocks: block i of w x h at (i * w, row * h) in colour
// colours[i]; black elsewhere.
inline SurfacePtr BlockSheet(int32_t w, int32_t h, const std::vector<uint32_t>& colours) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * colours.size() * h, 0);
  const int32_t W = w * static_cast<int32_t>(colours.size());
  for (size_t i = 0; i < colours.size(); ++i)
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) px[static_cast<size_t>(y) * W + i * w + x] = colours[i];
  return Surface::FromXRGB(W, h, px.data(), 32);
}

inline uint32_t Px(int32_t x, int32_t y) { return display.BackBuffer->GetPixelRGB(x, y); }

// The bounding box of the pixels of one colour on the back buffer; right
// and bottom exclusive; all zero when there is none.
inline Rect BoxOf(uint32_t rgb) {
  Rect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  const Surface& b = *display.BackBuffer;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x)
      if (b.GetPixelRGB(x, y) == rgb) {
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1);
        r.bottom = std::max(r.bottom, y + 1);
      }
  if (r.right == INT32_MIN) return Rect{};
  return r;
}

inline void ClearBack() { display.BackBuffer->BltColorFill(nullptr, 0); }

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!display.BackBuffer) StartHeadlessDisplay();
    ASSERT_TRUE(display.BackBuffer);
    skin = SkinTables{};
    play = PlayState{};
    chart.SidePlayer[0] = 0;
    chart.SidePlayer[1] = 1;
    chart.PlayFields = 1;
    sprites.JudgeZoom = 0;
    settings.DontStretch = false;
    options.SuddenDeath = false;
    ClockSetManual(true);
    ClockSet(100000);
    ClearBack();
  }
  void TearDown() override {
    ClockSetManual(false);
    RndSetHook(nullptr);
  }
};

}  // namespace kvt::test
