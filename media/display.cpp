/*
 * Creates and tears down the display and the off-screen surfaces that belong to it, all kept in
 * the shared display state. InitDD has to succeed first: it fills DDObject, from an installed
 * factory or else from SDL, and surfaces take their colour depth from it. Without that object,
 * surface creation gives null and the caption and memory calls do nothing or return 0.
 * CreateSurfaces then builds the drawing targets, and TermDD releases the display after the
 * surfaces and pictures it lets go.
 */
#include "media/display.h"

#include "media/input.h"
#include "media/sound_device.h"

#include "engine/common/settings.h"
#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "media/media_hooks.h"
#include "media/present_state.h"

namespace kvt {

DisplayState display;

namespace {
// A static inside the function is built on first use, so a factory can be set even while other
// files' globals are still being constructed.
DisplayFactory& factory() {
  static DisplayFactory f;
  return f;
}
// The setting counts bytes per pixel from zero: 1 gives 16 bits, 3 gives 32.
int32_t screenBits() { return (static_cast<int32_t>(settings.ScreenColors) + 1) * 8; }
}  // namespace

// Takes effect at the next InitDD. An empty factory brings back the SDL display.
void SetDisplayFactory(DisplayFactory f) { factory() = std::move(f); }

void InitDX() {
  DebugLog("[InitDX]");
  // The input event of the menu window; the input layer signals it from
  // the event pump, so creating it cannot fail here.
  display.InputEventId = 1;
}

void InitDD(uintptr_t) {
  DebugLog("[InitDD]", 1);
  DisplayConfig cfg;
  cfg.windowed = settings.Windowed;
  cfg.halfSize = settings.Halfsize;
  cfg.bitsPerPixel = screenBits();
  int32_t err = DD_OK;
  display.DDObject = factory() ? factory()(cfg, &err) : CreateSdlDisplay(cfg, &err);
  if (!display.DDObject) {
    // A creator may return null without setting a code, and the log line should not then report
    // success.
    if (err == DD_OK) err = DDERR_INVALIDOBJECT;
    DebugLog("Error: Can't create DirectDraw object. : " + std::to_string(err), -1);
    return;
  }
  DebugLog("Display mode changed to 640x480x" + std::to_string(screenBits()) + " : error = " + std::to_string(err));
  DebugLog("Primary Surface created. VRAM FREE:" + std::to_string(GetFreeMem()), -1);
  display.BgaSourceRect.right = 256;
  display.BgaSourceRect.bottom = 256;
}

void SetScreenMetrics() {
  display.FullScreenRect.right = 640;
  display.FullScreenRect.bottom = 480;
}

SurfacePtr CreateOffscreenSurface(int32_t width, int32_t height) {
  if (!display.DDObject) return nullptr;
  return Surface::Create(width, height, display.DDObject->BitsPerPixel());
}

int64_t GetFreeMem() { return display.DDObject ? display.DDObject->FreeMem() : 0; }

void SetWindowCaption(const std::string& caption) {
  if (display.DDObject) display.DDObject->SetCaption(caption);
}

void SetMainCaption(const std::string& caption) {
  // In full screen the caption is left as it is.
  if (settings.Windowed) SetWindowCaption(caption);
}

void CreateSurfaces() {
  if (!display.DDObject) return;
  DisplayState& d = display;
  // Dropped before the replacements are made, so that old and new copies need not exist together
  // and the free memory logged below no longer counts them.
  d.BackBuffer.reset();
  d.BgaSurface.reset();
  DebugLog("[CreateSurfaces]", 1);
  DebugLog("VRAM " + std::to_string(GetFreeMem()) + "bytes free");
  DebugLog("Creating surfaces...");

  // Window or full screen alike, the frame is our own 640x480 surface.
  d.BackBuffer = CreateOffscreenSurface(640, 480);
  bool pending = false;
  if (!d.BackBuffer) {
    if (!d.DDObject->Windowed()) DebugLog("Error : can't create back surface : " + std::to_string(DDERR_OUTOFMEMORY));
    pending = true;
  } else {
    d.BackBuffer->SetForeColor(RGB(0, 0, 255));
    d.BackBuffer->SetFillStyle(1);
    d.BackBuffer->SetFillColor(RGB(0, 0, 128));
    d.BackBuffer->SetColorKey(0, 0);
    d.BackBuffer->SetFont(d.MainWindowFont);
  }
  if (pending) DebugLog("FONT sets to:" + d.MainWindowFont.name);

  // The size comes from the screen layer through its hook. Right and bottom serve as width and
  // height, so the rectangle is taken to start at 0,0.
  const Rect bga = mediahooks.screen.BgaSurfaceRect();
  d.BgaSurface = CreateOffscreenSurface(bga.right, bga.bottom);
  if (!d.BgaSurface) DebugLog("Error : can't create BGA surface : " + std::to_string(DDERR_INVALIDPARAMS));
  d.BgaRect = Rect{0, 0, bga.right, bga.bottom};
  if (d.BgaSurface) d.BgaSurface->BltColorFill(&d.BgaRect, 0);

  d.GraphSurface = CreateOffscreenSurface(300, 203);
  if (!d.GraphSurface) DebugLog("Error : can't create Graph surface : " + std::to_string(DDERR_OUTOFMEMORY));
  d.GraphRect.right = 300;
  d.GraphRect.bottom = 203;
  // A surface that could not be created is logged and skipped, and the rest are still attempted,
  // so users of these pointers must expect null.
  if (d.GraphSurface) {
    d.GraphSurface->BltColorFill(&d.GraphRect, 0);
    d.GraphSurface->SetColorKey(0, 0);
  }

  // The font has to be filled in before the graph surface is given it below.
  d.MainWindowFont.size = 8;
  d.MainWindowFont.bold = false;
  d.MainWindowFont.name = settings.FontName;
  if (d.GraphSurface) {
    d.GraphSurface->SetFontTransparency(false);
    d.GraphSurface->SetFontBackColor(RGB(0, 128, 0));
    d.GraphSurface->SetForeColor(RGB(0, 0, 0));
    d.GraphSurface->SetFont(d.MainWindowFont);
  }

  d.SavedScreen = CreateOffscreenSurface(640, 480);
  if (d.SavedScreen) {
    d.SavedScreen->BltColorFill(&present.ClipRect, 0);
    d.SavedScreen->SetColorKey(0, 0);
  }
  d.BannerSurface = CreateOffscreenSurface(192, 144);
  DebugLog("", -1);
}

void TermDD() {
  DisplayState& d = display;
  // The window disappears before its contents are released. The test lets this run after a failed
  // InitDD as well.
  if (d.DDObject) d.DDObject->Hide();
  d.BackBuffer.reset();
  d.BgaSurface.reset();
  // Higher layers hold surfaces of their own, which are let go through the hooks while the display
  // still exists.
  mediahooks.screen.ReleaseSkinSurfaces();
  mediahooks.engine.ReleaseChartPictures();
  // Closing the window gives the desktop its mode back.
  d.DDObject.reset();
}

void TermDX() {
  // The display goes first, so the window is already hidden while sound and input shut down.
  TermDD();
  TermDS();
  TermDI();
  // The network session is released by its own module once it exists.
}

}  // namespace kvt
