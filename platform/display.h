// The display device: one window that shows our own 640x480 frame, in a
// window (full or half size) or on the whole desktop, scaled. Full screen
// counts as lost while the window is minimised (another program took the
// screen); drawing goes on into our surfaces, only presenting stops.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/surface.h"

namespace kvt {

enum class WindowEvent { FocusGained, FocusLost, Close, Minimised, Restored };

struct DisplayConfig {
  bool windowed = true;
  bool halfSize = false;      // window of 320x240
  int32_t bitsPerPixel = 16;  // the frame's depth in full screen
  std::string caption = "kelvtorvix";
};

class Display {
 public:
  virtual ~Display() = default;
  // 0 while the display can be shown on; DDERR_NOEXCLUSIVEMODE while lost.
  virtual int32_t TestCooperativeLevel() = 0;
  // Depth of the frame and of every surface made for this display.
  virtual int32_t BitsPerPixel() const = 0;
  virtual bool Windowed() const = 0;
  // The drawing area of the window in its own pixels: where a frame goes.
  virtual Rect DrawingArea() const = 0;
  // Shows srcRect of frame stretched onto dstRect of the drawing area;
  // waitVBlank asks for the vertical blank.
  virtual int32_t Present(const Surface& frame, const Rect& srcRect, const Rect& dstRect, bool waitVBlank) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void Hide() {}
  // Display memory in bytes: a fixed total less what live surfaces hold.
  virtual int64_t TotalMem() const;
  virtual int64_t FreeMem() const;
};

// Opens the SDL window (SDL's video subsystem is started here). Nothing, and
// an error code in *error, when there is no video device.
std::unique_ptr<Display> CreateSdlDisplay(const DisplayConfig& config, int32_t* error);

// Window events reach this handler from the event pump (the main window
// installs its own; focus changes also go to the window procedure chain).
void SetWindowEventHandler(std::function<void(WindowEvent)> handler);

// The mouse on the open display: a point of its window in the pixels of the
// 640x480 frame shown there (through the scaling of full screen), and the
// cursor put on a frame point. Without a display the point is taken as it
// is and the cursor stays.
void WindowPointToFrame(int32_t x, int32_t y, int32_t* frameX, int32_t* frameY);
void WarpCursorToFrame(int32_t frameX, int32_t frameY);

}  // namespace kvt
