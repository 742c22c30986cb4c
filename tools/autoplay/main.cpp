// kvt_autoplay: plays one chart with auto-play, drawn with the skin of its
// play style and sounded through the mixer, then exits. Without a chart it
// plays the bundled 7-key demo song.
//
//   kvt_autoplay [--fullscreen] [--seconds N] [CHART]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/common/settings.h"
#include "engine/common/app_path.h"
#include "engine/bms.h"
#include "engine/chart.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/load.h"
#include "engine/play_loop.h"
#include "engine/play_state.h"
#include "engine/common/screen_state.h"
#include "engine/install_hooks.h"
#include "game/install_hooks.h"
#include "media/display.h"
#include "media/sound_device.h"
#include "net/install_hooks.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "screen/install_hooks.h"
#include "screen/skin.h"

using namespace kvt;

// Checks the arguments and the chart file first, so those exits have nothing to release. It then
// opens display and sound, loads the chart and blocks in PlayLoop until the play ends. Returns 0
// after a play or the help text, 1 on failure.
int main(int argc, char** argv) {
  bool fullscreen = false;
  long seconds = 0;
  std::string chartPath;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--fullscreen") {
      fullscreen = true;
    } else if (a == "--seconds" && i + 1 < argc) {
      // Text that is not a number gives 0, which like a negative value means no time limit.
      seconds = std::strtol(argv[++i], nullptr, 10);
    } else if (a == "-h" || a == "--help") {
      std::printf("usage: kvt_autoplay [--fullscreen] [--seconds N] [CHART]\n");
      return 0;
    } else {
      chartPath = a;
    }
  }
  if (chartPath.empty()) chartPath = AppPath + "/songs/demo_7key/demo_7key.bms";
  if (!FileExists(chartPath)) {
    std::fprintf(stderr, "kvt_autoplay: no chart at %s\n", chartPath.c_str());
    return 1;
  }

  InstallEngineHooks();
  InstallScreenHooks();
  InstallGameHooks();
  InstallNetHooks();
  DeleteDebugLog();
  DebugLog("kelvtorvix auto-play", 0);
  InitJudgeWindowTable();
  LoadSettings();
  // Set after LoadSettings, so the command line and auto-play win over whatever was loaded.
  settings.Windowed = !fullscreen;
  settings.DEMOMode = true;

  InitDX();
  InitDD();
  if (!display.DDObject) {
    std::fprintf(stderr, "kvt_autoplay: no display could be opened (see %s)\n", DebugLogPath().c_str());
    return 1;
  }
  SetScreenMetrics();
  loadSkin(settings.brd);
  CreateSurfaces();
  InitDS(0);

  // Closing the window ends the play as the end fade would.
  SetWindowEventHandler([](WindowEvent e) {
    if (e == WindowEvent::Close) play.QuitPlay = true;
  });
  if (seconds > 0) {
    // Static because the hook below captures nothing and so can only reach variables that outlive
    // the stack.
    static uint32_t until;
    until = timeGetTime() + static_cast<uint32_t>(seconds * 1000);
    SetPlayLoopPassHook([] {
      // The signed difference survives the 32-bit clock wrapping to 0: with until at 0x100 and the
      // clock at 0xFFFFFF00 it is -512, so play goes on, where a plain >= would stop at once.
      if (static_cast<int32_t>(timeGetTime() - until) >= 0) play.QuitPlay = true;
    });
  }

  screenstate.ScreenMode = 3;
  int32_t r = BMSLoad(chartPath);
  if (r != 1) {
    std::fprintf(stderr, "kvt_autoplay: %s could not be loaded\n", chartPath.c_str());
    // Sound and display are already open here, so a failed load must close both, in the same order
    // as the normal exit.
    TermDS();
    TermDX();
    return 1;
  }
  ResetPlayState();
  SeekPlayPosition(0, false);
  PlayLoop();

  std::printf("%s: score %.0f, max combo %d, PERFECT %d\n", GetFileName(chartPath).c_str(), play.Score[0],
              play.MaxCombo[0], play.JudgeCounts[0][0]);
  UnloadBMS();
  TermDS();
  TermDX();
  return 0;
}
