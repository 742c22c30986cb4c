// The display and the drawing surfaces every screen draws on.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/surface.h"

namespace kvt {

struct DisplayState {
  // The display device; none when it could not be opened.
  std::unique_ptr<Display> DDObject;
  int32_t InputEventId = 0;
  SurfacePtr BackBuffer;
  SurfacePtr BgaSurface;
  SurfacePtr GraphSurface;
  SurfacePtr SavedScreen;
  SurfacePtr BannerSurface;
  Rect FullScreenRect{0, 0, 0, 0};
  Rect BgaSourceRect{0, 0, 256, 256};
  Rect GraphRect{0, 0, 300, 203};
  Rect BgaRect{0, 0, 0, 0};
  // The main window's font until the main window owns it.
  Font MainWindowFont;
};
extern DisplayState display;

void InitDX();
void InitDD(uintptr_t windowHandle = 0);
void SetScreenMetrics();
void CreateSurfaces();
void TermDX();
void TermDD();

// A new off-screen surface at the display's depth; nothing without a
// display or for an empty size.
SurfacePtr CreateOffscreenSurface(int32_t width, int32_t height);
// Free display memory in bytes (0 without a display).
int64_t GetFreeMem();
// Sets the window's caption (used by SetMainCaption when windowed).
void SetWindowCaption(const std::string& caption);
// Sets the main window's caption when windowed.
void SetMainCaption(const std::string& caption);

// Tests put a fake display in place of the SDL window.
using DisplayFactory = std::function<std::unique_ptr<Display>(const DisplayConfig&, int32_t*)>;
void SetDisplayFactory(DisplayFactory factory);

}  // namespace kvt
