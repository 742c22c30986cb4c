// What the media layer calls in the layers above it: the chart engine's
// sounds, pictures and pause, and the skin's system font, screen rectangle
// and BGA area. Each layer above puts its own calls in at start (the
// engine's InstallEngineHooks, the screen's InstallScreenHooks); until then
// every hook does nothing and asks for nothing.
#pragma once
#include <cstdint>
#include <string>

#include "platform/surface.h"

namespace kvt {

struct MediaHooks {
  struct Engine {
    // A lost display pauses a chart that is playing and not paused, and
    // resumes a playing chart when it is back.
    void (*PauseChart)() = [] {};
    void (*ResumeChart)() = [] {};
    // How many of the chart's sounds play now (the debug line).
    int32_t (*PlayingSoundCount)() = [] { return int32_t{0}; };
    // The chart's sound buffers go before the sound device does, and its
    // pictures before the display.
    void (*ReleaseChartSounds)() = [] {};
    void (*ReleaseChartPictures)() = [] {};
  } engine;
  struct Screen {
    // Text in the skin's system font on the back buffer.
    void (*DrawSysText)(int32_t x, int32_t y, const std::string& text, float spacing) =
        [](int32_t, int32_t, const std::string&, float) {};
    int32_t (*SysFontCharH)() = [] { return int32_t{0}; };
    // The part of the back buffer a frame shows and clears.
    Rect (*ScreenRect)() = [] { return Rect{0, 0, 640, 480}; };
    // {0, 0, w, h} of the skin's BGA area, the size of the BGA surface.
    Rect (*BgaSurfaceRect)() = [] { return Rect{}; };
    // Reads the skin in use again after the display came back.
    void (*ReloadSkin)() = [] {};
    // The skin's surfaces go before the display does.
    void (*ReleaseSkinSurfaces)() = [] {};
  } screen;
};
extern MediaHooks mediahooks;

}  // namespace kvt
