// A select screen on a display without a window: the default data folder's
// select pictures and skin, a fake clock, a seeded rnd, and helpers to fill
// the library's lists and draw frames.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/library/list_store.h"
#include "engine/common/app_path.h"
#include "engine/common/helpers.h"
#include "engine/common/screen_state.h"
#include "engine/common/settings.h"
#include "engine/play_state.h"
#include "game/select_keys.h"
#include "game/select_loop.h"
#include "media/display.h"
#include "media/pictures.h"
#include "media/present.h"
#include "media/present_state.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "screen/select_draw.h"
#include "screen/select_state.h"
#include "screen/skin.h"
#include "tests/screen/png_file.h"
#include "tests/support/fixtures.h"

namespace kvt::test {

// Shows nothing; keeps a copy of the frame it was asked to show when one is
// wanted, and counts presents.
class SelectCaptureDisplay : public Display {
 public:
  bool want = false;
  int32_t presents = 0;
  Frame frame;
  int32_t TestCooperativeLevel() override { return 0; }
  int32_t BitsPerPixel() const override { return 32; }
  bool Windowed() const override { return true; }
  Rect DrawingArea() const override { return Rect{0, 0, 640, 480}; }
  void SetCaption(const std::string&) override {}
  int32_t Present(const Surface& f, const Rect&, const Rect&, bool) override {
    presents++;
    if (!want) return 0;
    want = false;
    frame.width = f.Width();
    frame.height = f.Height();
    frame.xrgb.resize(static_cast<size_t>(f.Width()) * f.Height());
    for (int32_t y = 0; y < f.Height(); ++y)
      for (int32_t x = 0; x < f.Width(); ++x) frame.xrgb[static_cast<size_t>(y) * f.Width() + x] = f.GetPixelRGB(x, y);
    return 0;
  }
};

inline SongRecord Entry(const std::string& title, int32_t level = 5, const std::string& artist = "",
                        const std::string& genre = "", const std::string& path = "") {
  SongRecord r;
  r.Title = title;
  r.Artist = artist;
  r.Genre = genre;
  r.PlayLevel = level;
  r.Path = path;
  r.BPM = 150;
  r.Player = 1;
  r.Rank = 2;
  r.Length = 125000;
  return r;
}

// Makes entries the current list (and the flags beside it).
inline void SetSongList(std::vector<SongRecord> list) {
  library.SongList = std::move(list);
  library.SongCount = static_cast<int32_t>(library.SongList.size()) - 1;
  library.SongCleared.assign(library.SongList.size(), false);
  library.SongHasRecord.assign(library.SongList.size(), false);
  library.SongIndex = 0;
}

class SelectScreen : public ::testing::Test {
 protected:
  // withData: the select pictures and the system font of the default data
  // folder (the test skips when they are not beside the test program).
  void Start(bool withData) {
    savedAppPath_ = AppPath;
    if (withData) {
      AppPath = KVT_BINARY_DIR;
      if (!FileExists(AppPath + "/_kvtfiles/ssobj.bmp") || !FileExists(AppPath + "/_kvtfiles/default.brd"))
        GTEST_SKIP() << "no default data folder beside the test program";
    }
    auto device = std::make_unique<SelectCaptureDisplay>();
    capture_ = device.get();
    auto holder = std::make_shared<std::unique_ptr<SelectCaptureDisplay>>(std::move(device));
    SetDisplayFactory([holder](const DisplayConfig&, int32_t* err) -> std::unique_ptr<Display> {
      if (err) *err = 0;
      return std::move(*holder);
    });
    LoadSettings();
    settings.Windowed = true;
    settings.ScreenColors = 3;
    settings.SleepTime = 0;
    InitDD();
    SetDisplayFactory(nullptr);
    SetScreenMetrics();
    CreateSurfaces();
    ASSERT_TRUE(display.BackBuffer);
    ClockSetManual(true);
    ClockSet(100000);
    Randomize(7);
    if (withData) {
      LoadSS();
      loadSkin(AppPath + "/_kvtfiles/default.brd");
    }
    SetSelectRects();
    present.FrameRate = 60;
  }
  void TearDown() override {
    AppPath = savedAppPath_;
    ClockSetManual(false);
    display.BackBuffer.reset();
    display.DDObject.reset();
  }
  // n passes of the select loop 16 ms apart; the last frame is kept in
  // capture_->frame.
  void Frames(int32_t n) {
    for (int32_t k = 0; k < n; ++k) {
      ClockAdvance(16);
      capture_->want = k == n - 1;
      ListAnmPass();
    }
  }
  SelectCaptureDisplay* capture_ = nullptr;
  std::string savedAppPath_;
};

}  // namespace kvt::test
