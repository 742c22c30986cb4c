// The cost of one PresentFrame (message and frame-rate texts, the event
// pump, showing the frame and the clear) under SDL's dummy video driver, at
// 16 and 32 bits.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/common/settings.h"
#include "engine/common/log.h"
#include "engine/install_hooks.h"
#include "game/install_hooks.h"
#include "media/display.h"
#include "media/present.h"
#include "net/install_hooks.h"
#include "screen/install_hooks.h"
#include "screen/skin.h"

using namespace kvt;

int main() {
  // The last argument 0 leaves a video driver already set in the environment in place, so the same
  // measurement can be run on another one.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("KVT_HEADLESS", "1", 1);
  SetDebugLogPath("/dev/null");
  InstallEngineHooks();
  InstallScreenHooks();
  InstallGameHooks();
  InstallNetHooks();
  for (int colors : {1, 3}) {
    for (bool windowed : {false, true}) {
      // Starts each of the four combinations from default settings, so nothing carries over from
      // the one before.
      settings = Settings{};
      settings.ScreenColors = static_cast<uint8_t>(colors);
      settings.Windowed = windowed;
      settings.DirectBlt = windowed;
      settings.NOVSync = true;
      InitDD();
      SetScreenMetrics();
      CreateSurfaces();
      if (!display.BackBuffer) {
        std::printf("no display\n");
        return 1;
      }
      // Read from the surface itself, so the printed depth is the one really in use and not the
      // one asked for.
      int bits = display.BackBuffer->BitsPerPixel();
      // Unmeasured frames first, so that first-use costs stay out of the mean.
      for (int i = 0; i < 200; i++) PresentFrame(false, false);
      const int frames = 5000;
      double best = 1e9, total = 0;
      for (int i = 0; i < frames; i++) {
        // Something on the frame, as every screen draws before presenting.
        display.BackBuffer->BltColorFill(&display.FullScreenRect, display.BackBuffer->MapRGB(0x203040));
        // The clock starts after the fill, which leaves the drawing out of the result.
        auto t0 = std::chrono::steady_clock::now();
        PresentFrame(false, false);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        total += ms;
        if (ms < best) best = ms;
      }
      std::printf("PresentFrame %s %2d bits: mean %.4f ms, best %.4f ms per frame (%d frames; target < 0.3 ms)\n",
                  windowed ? "window     " : "full screen", bits, total / frames, best, frames);
      // The display is taken down here because the next combination sets it up anew with other
      // settings.
      TermDD();
    }
  }
  return 0;
}
