#include "media/present.h"

#include <string>

#include "engine/common/settings.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "engine/common/numfmt.h"
#include "engine/common/records.h"
#include "engine/common/screen_state.h"
#include "media/display.h"
#include "media/media_hooks.h"
#include "media/pictures.h"
#include "platform/clock.h"
#include "platform/pump.h"

namespace kvt {

void PresentFrame(bool noVSync, bool noOverlay) {
  uint32_t now = timeGetTime();
  PresentState& p = present;
  if (logstate.MessageVisible && !noOverlay) {
    // Drawn as it stands, then run out by the one-line message rule.
    std::string text = StepMessage(now);
    if (screenstate.ScreenMode == ModePlay)
      mediahooks.screen.DrawSysText(220, 385, text, 0);
    else
      mediahooks.screen.DrawSysText(0, 465, text, 0);
  }
  if (!noOverlay)
    mediahooks.screen.DrawSysText(310, 479 - mediahooks.screen.SysFontCharH(), "FPS:" + Format(p.FrameRate, "0.0"), 0);
  if (settings.DebugMode) {
    int64_t freeMem = GetFreeMem();
    int64_t total = display.DDObject ? display.DDObject->TotalMem() : 0;
    mediahooks.screen.DrawSysText(320, 400,
                "VRAM: " + Format(static_cast<double>(freeMem) / 1024.0, "#.0") + " / " +
                    Format(static_cast<double>(total) / 1024.0, "#.0"),
                0);
    mediahooks.screen.DrawSysText(320, 410, " MEM: " + GetMemoryStatusText(), 0);
    mediahooks.screen.DrawSysText(320, 430, " POL: " + std::to_string(mediahooks.engine.PlayingSoundCount()), 0);
  }

  // Window messages, timers and the input callback run here.
  DoEvents();
  if (settings.SleepTime > 0) Sleep(static_cast<uint32_t>(settings.SleepTime));

  bool vsync = !(noVSync || settings.NOVSync);
  const Rect screenRect = mediahooks.screen.ScreenRect();
  Display* dev = display.DDObject.get();
  if (dev && display.BackBuffer) {
    if (settings.DirectBlt) {
      p.ClipRect = dev->Windowed() ? dev->DrawingArea() : Rect{0, 0, 640, 480};
      dev->Present(*display.BackBuffer, screenRect, p.ClipRect, vsync);
    } else {
      // The flip shows the whole frame. A window has no flip chain and
      // would show nothing at all; it takes the same way as the blit.
      Rect whole{0, 0, 640, 480};
      dev->Present(*display.BackBuffer, whole, dev->DrawingArea(), vsync);
    }
  }
  p.ClipRect = screenRect;
  // Joysticks are polled by SDL inside the event pump.

  p.PresentedFrames++;
  int64_t since = static_cast<int64_t>(now) - p.FrameRateTime;
  if (since >= 200) {
    p.FrameRate = p.PresentedFrames * 1000.0 / static_cast<double>(since);
    p.FrameRateTime = static_cast<int32_t>(now);
    p.PresentedFrames = 0;
  }
  if (display.BackBuffer) display.BackBuffer->BltColorFill(&screenRect, 0);
}

void SaveScreenForTransition() {
  if (display.SavedScreen)
    display.SavedScreen->BltFast(0, 0, display.BackBuffer, &display.FullScreenRect, DDBLTFAST_WAIT);
}

bool RestoreSurfaces() {
  PresentState& p = present;
  int32_t status = display.DDObject ? display.DDObject->TestCooperativeLevel() : DD_OK;
  if (status != DD_OK) {
    if (!p.DisplayLost) {
      p.DisplayLost = true;
      mediahooks.engine.PauseChart();
    }
    DoEvents();
    Sleep(static_cast<uint32_t>(settings.SleepTime > 0 ? settings.SleepTime : 0));
    return false;
  }
  if (p.DisplayLost) {
    p.DisplayLost = false;
    // Our surfaces live in ordinary memory and keep their pixels; only
    // the frame surfaces and the skin are made anew, as after a mode change.
    CreateSurfaces();
    mediahooks.screen.ReloadSkin();
    if (screenstate.ScreenMode == ModePlay || screenstate.ScreenMode == ModeResult) {
      mediahooks.engine.ResumeChart();
    } else {
      LoadSS();
    }
  }
  return true;
}

}  // namespace kvt
