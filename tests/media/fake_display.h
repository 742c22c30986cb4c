// A display that records what it is asked to show, and can be lost on cue.
#pragma once
#include <memory>
#include <vector>

#include "media/display.h"

namespace kvt::test {

struct FakeDisplayLog {
  int32_t bpp = 32;
  bool windowed = true;
  bool lost = false;
  Rect area{0, 0, 640, 480};
  struct Shown {
    Rect src, dst;
    bool vsync;
    uint32_t firstPixel;  // the frame's top-left pixel as it was shown
  };
  std::vector<Shown> shown;
  std::string caption;
};

class FakeDisplay : public Display {
 public:
  explicit FakeDisplay(std::shared_ptr<FakeDisplayLog> log) : log_(std::move(log)) {}
  int32_t TestCooperativeLevel() override { return log_->lost ? DDERR_NOEXCLUSIVEMODE : DD_OK; }
  int32_t BitsPerPixel() const override { return log_->bpp; }
  bool Windowed() const override { return log_->windowed; }
  Rect DrawingArea() const override { return log_->area; }
  int32_t Present(const Surface& frame, const Rect& src, const Rect& dst, bool vsync) override {
    if (log_->lost) return DDERR_SURFACELOST;
    log_->shown.push_back({src, dst, vsync, frame.GetPixelRGB(0, 0)});
    return DD_OK;
  }
  void SetCaption(const std::string& c) override { log_->caption = c; }

 private:
  std::shared_ptr<FakeDisplayLog> log_;
};

// Installs a fake display factory; InitDD then opens a FakeDisplay that
// shares the returned log. The depth follows the settings as the real one.
inline std::shared_ptr<FakeDisplayLog> UseFakeDisplay(int32_t windowBpp = 32) {
  auto log = std::make_shared<FakeDisplayLog>();
  SetDisplayFactory([log, windowBpp](const DisplayConfig& c, int32_t* err) -> std::unique_ptr<Display> {
    log->windowed = c.windowed;
    log->bpp = c.windowed ? windowBpp : (c.bitsPerPixel == 24 ? 32 : c.bitsPerPixel);
    log->area = c.windowed && c.halfSize ? Rect{0, 0, 320, 240} : Rect{0, 0, 640, 480};
    *err = DD_OK;
    return std::make_unique<FakeDisplay>(log);
  });
  return log;
}

}  // namespace kvt::test
