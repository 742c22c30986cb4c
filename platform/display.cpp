#include "platform/display.h"

#include <SDL2/SDL.h>

#include "platform/sdl_events.h"

namespace kvt {

namespace {

constexpr int64_t kDisplayMemory = int64_t{256} << 20;

std::function<void(WindowEvent)>& windowHandler() {
  static std::function<void(WindowEvent)> h;
  return h;
}

void onSdlEvent(const SDL_Event& e) {
  auto& h = windowHandler();
  if (e.type == SDL_QUIT) {
    if (h) h(WindowEvent::Close);
    return;
  }
  if (e.type != SDL_WINDOWEVENT) return;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: if (h) h(WindowEvent::FocusGained); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: if (h) h(WindowEvent::FocusLost); break;
    case SDL_WINDOWEVENT_CLOSE: if (h) h(WindowEvent::Close); break;
    case SDL_WINDOWEVENT_MINIMIZED: if (h) h(WindowEvent::Minimised); break;
    case SDL_WINDOWEVENT_RESTORED: if (h) h(WindowEvent::Restored); break;
    default: break;
  }
}

uint32_t textureFormat(int32_t bpp) {
  switch (bpp) {
    case 8: return SDL_PIXELFORMAT_RGB332;
    case 16: return SDL_PIXELFORMAT_RGB565;
    default: return SDL_PIXELFORMAT_RGB888;  // XRGB8888
  }
}

class SdlDisplay final : public Display {
 public:
  ~SdlDisplay() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    // Each display holds one reference on the video subsystem.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool open(const DisplayConfig& c, int32_t* error) {
    windowed_ = c.windowed;
    int w = 640, h = 480;
    if (c.windowed && c.halfSize) w = 320, h = 240;
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (!c.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(c.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
      *error = DDERR_INVALIDOBJECT;
      return false;
    }
    area_ = Rect{0, 0, w, h};
    if (c.windowed) {
      // A window keeps the desktop's depth.
      int bits = SDL_BITSPERPIXEL(SDL_GetWindowPixelFormat(window_));
      bpp_ = bits <= 8 ? 8 : bits <= 16 ? 16 : 32;
    } else {
      bpp_ = c.bitsPerPixel == 8 ? 8 : c.bitsPerPixel == 16 ? 16 : 32;
    }
    // The scaling quality hint must be set before the texture is made:
    // nearest keeps the pixel art sharp.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      *error = DDERR_INVALIDOBJECT;
      return false;
    }
    if (!c.windowed) {
      // Desktop full screen: the 640x480 frame scaled and letterboxed.
      SDL_RenderSetLogicalSize(renderer_, 640, 480);
      area_ = Rect{0, 0, 640, 480};
    }
    texture_ = SDL_CreateTexture(renderer_, textureFormat(bpp_), SDL_TEXTUREACCESS_STREAMING, 640, 480);
    if (!texture_) {
      *error = DDERR_OUTOFMEMORY;
      return false;
    }
    *error = DD_OK;
    return true;
  }

  int32_t TestCooperativeLevel() override {
    if (!windowed_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) return DDERR_NOEXCLUSIVEMODE;
    return DD_OK;
  }
  int32_t BitsPerPixel() const override { return bpp_; }
  bool Windowed() const override { return windowed_; }
  Rect DrawingArea() const override { return area_; }

  int32_t Present(const Surface& frame, const Rect& srcRect, const Rect& dstRect, bool waitVBlank) override {
    if (TestCooperativeLevel() != DD_OK) return DDERR_SURFACELOST;
    const Rect& s = srcRect;
    if (s.left < 0 || s.top < 0 || s.right > frame.Width() || s.bottom > frame.Height() || s.right <= s.left ||
        s.bottom <= s.top || s.right - s.left > 640 || s.bottom - s.top > 480)
      return DDERR_INVALIDRECT;
    if (dstRect.right <= dstRect.left || dstRect.bottom <= dstRect.top) return DDERR_INVALIDRECT;
    if (waitVBlank != vsync_) {
      // Not every renderer can switch; the frame is shown either way.
      SDL_RenderSetVSync(renderer_, waitVBlank ? 1 : 0);
      vsync_ = waitVBlank;
    }
    int w = s.right - s.left, h = s.bottom - s.top;
    SDL_Rect upd{0, 0, w, h};
    const uint8_t* px = frame.Pixels() + static_cast<ptrdiff_t>(frame.Pitch()) * s.top + s.left * frame.BytesPerPixel();
    int32_t fb = frame.BitsPerPixel();
    if (fb != bpp_) {
      // A frame of another depth than the window's (only when a caller
      // hands one in): make a texture that fits it.
      SDL_DestroyTexture(texture_);
      bpp_ = fb;
      texture_ = SDL_CreateTexture(renderer_, textureFormat(bpp_), SDL_TEXTUREACCESS_STREAMING, 640, 480);
      if (!texture_) return DDERR_OUTOFMEMORY;
    }
    if (SDL_UpdateTexture(texture_, &upd, px, frame.Pitch()) != 0) return DDERR_INVALIDPARAMS;
    SDL_Rect dst{dstRect.left, dstRect.top, dstRect.right - dstRect.left, dstRect.bottom - dstRect.top};
    SDL_RenderCopy(renderer_, texture_, &upd, &dst);
    SDL_RenderPresent(renderer_);
    return DD_OK;
  }

  void SetCaption(const std::string& caption) override { SDL_SetWindowTitle(window_, caption.c_str()); }
  void Hide() override { SDL_HideWindow(window_); }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool windowed_ = true;
  bool vsync_ = false;
  int32_t bpp_ = 32;
  Rect area_{0, 0, 640, 480};
};

}  // namespace

int64_t Display::TotalMem() const { return kDisplayMemory; }
int64_t Display::FreeMem() const {
  int64_t f = kDisplayMemory - Surface::LiveBytes();
  return f < 0 ? 0 : f;
}

std::unique_ptr<Display> CreateSdlDisplay(const DisplayConfig& config, int32_t* error) {
  int32_t dummy = 0;
  if (!error) error = &dummy;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = DDERR_INVALIDOBJECT;
    return nullptr;
  }
  static bool registered = false;
  if (!registered) {
    registered = true;
    AddSdlEventHandler(onSdlEvent);
  }
  auto d = std::make_unique<SdlDisplay>();
  if (!d->open(config, error)) return nullptr;
  return d;
}

void SetWindowEventHandler(std::function<void(WindowEvent)> handler) { windowHandler() = std::move(handler); }

}  // namespace kvt
