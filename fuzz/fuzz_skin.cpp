// Fuzz target: any bytes as a skin file, read over the tables of the run
// before, then drawn from: the clips animated, numbers, the system font and
// the judgement display put on a headless back buffer. Pictures are not read
// from disk; every picture a line names is one small stand-in.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/common/app_path.h"
#include "engine/chart.h"
#include "engine/common/log.h"
#include "engine/install_hooks.h"
#include "engine/play_state.h"
#include "game/install_hooks.h"
#include "media/display.h"
#include "net/install_hooks.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "screen/install_hooks.h"
#include "screen/skin.h"
#include "screen/sprites.h"
#include "screen/sys_text.h"

namespace {

class HeadlessDisplay : public kvt::Display {
 public:
  int32_t TestCooperativeLevel() override { return 0; }
  int32_t BitsPerPixel() const override { return 32; }
  bool Windowed() const override { return true; }
  kvt::Rect DrawingArea() const override { return kvt::Rect{0, 0, 640, 480}; }
  int32_t Present(const kvt::Surface&, const kvt::Rect&, const kvt::Rect&, bool) override { return 0; }
  void SetCaption(const std::string&) override {}
};

std::string g_path;

kvt::SurfacePtr StandIn(const std::string&) { return kvt::Surface::Create(64, 64, 32); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kvt;
  SetDebugLogPath("/dev/null");
  InstallEngineHooks();
  InstallScreenHooks();
  InstallGameHooks();
  InstallNetHooks();
  g_path = "/tmp/kvt_fuzz_skin_" + std::to_string(::getpid()) + ".brd";
  AppPath = "/nonexistent";
  LoadSkinPicture = StandIn;
  SetDisplayFactory([](const DisplayConfig&, int32_t* err) -> std::unique_ptr<Display> {
    if (err) *err = 0;
    return std::make_unique<HeadlessDisplay>();
  });
  InitDD();
  SetScreenMetrics();
  CreateSurfaces();
  ClockSetManual(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kvt;
  FILE* f = std::fopen(g_path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  const uint8_t sel = size ? data[0] : 0;
  chart.PlayFields = (sel & 1) ? 2 : 1;
  loadSkin(g_path, (sel & 2) ? 1 : 0);
  // Removed after every run, so that no run leaves its file behind.
  ::unlink(g_path.c_str());

  play.PlayTimeMs = static_cast<int32_t>(sel) * 97 - 5000;
  play.PlayPosition = static_cast<double>(sel) * 3.7 - 100;
  AnimateClips();
  for (int i = 0; i < 256; i += 17) DrawNumber(skin.NumberFonts[static_cast<size_t>(i)], i, i, "-12:34.5", 6);
  DrawNumber(skin.NumberFonts[skin.ScorePos[0].Res], skin.ScorePos[0].X, skin.ScorePos[0].Y, "123456",
             skin.ScorePos[0].W);
  DrawSysText(skin.TitleArea.x, skin.TitleArea.y, "Title \xE6\x97\xA5 ~!", 0.5f);
  ClockSet(100000);
  for (int p = 0; p < 2; ++p) {
    play.LastGrade[p] = sel % 6 - 1;
    play.LastJudgeTime[p] = 100000 - (sel * 5);
    play.Combo[p] = play.MaxCombo[p] = 123;
    play.ComboDigitCount[p] = 2;
    play.ComboDigits[p][0] = 1, play.ComboDigits[p][1] = 2, play.ComboDigits[p][2] = 3;
    play.ComboBreakShown = play.ComboMilestoneShown = true;
    DrawJudge(p, (sel & 4) != 0);
  }
  return 0;
}
