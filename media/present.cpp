#include "media/present.h"

#include <cstdio>
#include <string>

#include "app/settings.h"
#include "engine/chart_sounds.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "game/screen_state.h"
#include "media/display.h"
#include "media/pictures.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "screen/skin.h"
#include "screen/sys_text.h"

namespace kvt {

PresentState present;

namespace {

// The play loop's state and its pause; until the play loop is built no
// chart ever runs.
struct PlaySide {
  bool ChartPlaying = false;
  bool Paused = false;
} playSide;
void BMSPauseStub() {}
void BMSResumeStub() {}

// "0.0" and "#.0" of the frame-rate and memory lines.
std::string oneDecimal(double v, bool dropZero) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  std::string s = buf;
  if (dropZero && s.rfind("0.", 0) == 0) s.erase(0, 1);
  return s;
}

// Draws the message and runs it out: whole for 1100 ms, then from
// character n on, n growing every 100 ms.
void stepMessage(uint32_t now, int32_t x, int32_t y) {
  LogState& l = logstate;
  DrawSysText(x, y, l.MessageText, 0);
  int64_t elapsed = static_cast<int64_t>(now) - l.MessageTime;
  if (elapsed > 1000) {
    int64_t n = (elapsed - 1000) / 100;
    if (n != 0) {
      // Characters, not bytes: cut at the (n-1)-th code point.
      size_t pos = 0;
      for (int64_t k = 1; k < n && pos < l.MessageText.size(); k++) {
        pos++;
        while (pos < l.MessageText.size() && (static_cast<unsigned char>(l.MessageText[pos]) & 0xC0) == 0x80) pos++;
      }
      l.MessageText.erase(0, pos);
    }
    if (l.MessageText.empty()) l.MessageVisible = false;
  }
}

}  // namespace

void PresentFrame(bool noVSync, bool noOverlay) {
  uint32_t now = timeGetTime();
  PresentState& p = present;
  if (logstate.MessageVisible && !noOverlay) {
    if (screenstate.ScreenMode == 3)
      stepMessage(now, 220, 385);
    else
      stepMessage(now, 0, 465);
  }
  if (!noOverlay) DrawSysText(310, 479 - skin.SysFontCharH, "FPS:" + oneDecimal(p.FrameRate, false), 0);
  if (settings.DebugMode) {
    int64_t freeMem = GetFreeMem();
    int64_t total = display.DDObject ? display.DDObject->TotalMem() : 0;
    DrawSysText(320, 400,
                "VRAM: " + oneDecimal(freeMem / 1024.0, true) + " / " + oneDecimal(total / 1024.0, true), 0);
    DrawSysText(320, 410, " MEM: " + GetMemoryStatusText(), 0);
    DrawSysText(320, 430, " POL: " + std::to_string(chartsounds.PlayingSoundCount), 0);
  }

  // Window messages, timers and the input callback run here.
  DoEvents();
  if (settings.SleepTime > 0) Sleep(static_cast<uint32_t>(settings.SleepTime));

  bool vsync = !(noVSync || settings.NOVSync);
  Display* dev = display.DDObject.get();
  if (dev && display.BackBuffer) {
    if (settings.DirectBlt) {
      p.ClipRect = dev->Windowed() ? dev->DrawingArea() : Rect{0, 0, 640, 480};
      dev->Present(*display.BackBuffer, skin.ScreenRect, p.ClipRect, vsync);
    } else {
      // The flip shows the whole frame. A window has no flip chain and
      // would show nothing at all; it takes the same way as the blit.
      Rect whole{0, 0, 640, 480};
      dev->Present(*display.BackBuffer, whole, dev->DrawingArea(), vsync);
    }
  }
  p.ClipRect = skin.ScreenRect;
  // Joysticks are polled by SDL inside the event pump.

  p.PresentedFrames++;
  int64_t since = static_cast<int64_t>(now) - p.FrameRateTime;
  if (since >= 200) {
    p.FrameRate = p.PresentedFrames * 1000.0 / static_cast<double>(since);
    p.FrameRateTime = static_cast<int32_t>(now);
    p.PresentedFrames = 0;
  }
  if (display.BackBuffer) display.BackBuffer->BltColorFill(&skin.ScreenRect, 0);
}

bool RestoreSurfaces() {
  PresentState& p = present;
  int32_t status = display.DDObject ? display.DDObject->TestCooperativeLevel() : DD_OK;
  if (status != DD_OK) {
    if (!p.DisplayLost) {
      p.DisplayLost = true;
      if (playSide.ChartPlaying && !playSide.Paused) BMSPauseStub();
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
    loadSkin(settings.brd);
    if (screenstate.ScreenMode == 3 || screenstate.ScreenMode == 5) {
      if (playSide.ChartPlaying) BMSResumeStub();
    } else {
      LoadSS();
    }
  }
  return true;
}

// Without the transitions nothing is copied.
void SaveScreenForTransition() {}

}  // namespace kvt
