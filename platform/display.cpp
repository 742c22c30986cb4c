#include "platform/display.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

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

// Also before any window exists: a quit request (a signal) arrives as
// SDL_QUIT once SDL's events run.
void registerWindowEvents() {
  static bool registered = false;
  if (!registered) {
    registered = true;
    AddSdlEventHandler(onSdlEvent);
  }
}

uint32_t textureFormat(int32_t bpp) {
  switch (bpp) {
    case 8: return SDL_PIXELFORMAT_RGB332;
    case 16: return SDL_PIXELFORMAT_RGB565;
    default: return SDL_PIXELFORMAT_RGB888;  // XRGB8888
  }
}

class SdlDisplay;
// The display that is open now: the mouse is mapped through its scaling.
SdlDisplay* liveDisplay = nullptr;

class SdlDisplay final : public Display {
 public:
  SdlDisplay() { liveDisplay = this; }
  ~SdlDisplay() override {
    if (liveDisplay == this) liveDisplay = nullptr;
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
    if (!c.windowed) area_ = Rect{0, 0, 640, 480};
    // With a graphics card the frame goes up as a texture and the card
    // scales it and waits for the vertical blank. Without one SDL's own
    // software renderer would convert and stretch pixel by pixel, so we
    // write the window's pixels ourselves.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer_) {
      if (!c.windowed) SDL_RenderSetLogicalSize(renderer_, 640, 480);
      texture_ = SDL_CreateTexture(renderer_, textureFormat(bpp_), SDL_TEXTUREACCESS_STREAMING, 640, 480);
      texBpp_ = bpp_;
      if (!texture_) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
      }
    }
    if (!renderer_ && !SDL_GetWindowSurface(window_)) {
      *error = DDERR_INVALIDOBJECT;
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
    if (!renderer_) return presentToWindowSurface(frame, srcRect, dstRect);
    if (waitVBlank != vsync_) {
      // Not every renderer can switch; the frame is shown either way.
      SDL_RenderSetVSync(renderer_, waitVBlank ? 1 : 0);
      vsync_ = waitVBlank;
    }
    int w = s.right - s.left, h = s.bottom - s.top;
    SDL_Rect upd{0, 0, w, h};
    const uint8_t* px = frame.Pixels() + static_cast<ptrdiff_t>(frame.Pitch()) * s.top + s.left * frame.BytesPerPixel();
    int32_t fb = frame.BitsPerPixel();
    if (fb != texBpp_) {
      // A frame of another depth than the display's (only when a caller
      // hands one in): make a texture that fits it.
      if (texture_) SDL_DestroyTexture(texture_);
      texBpp_ = fb;
      texture_ = SDL_CreateTexture(renderer_, textureFormat(texBpp_), SDL_TEXTUREACCESS_STREAMING, 640, 480);
      if (!texture_) return DDERR_OUTOFMEMORY;
    }
    if (SDL_UpdateTexture(texture_, &upd, px, frame.Pitch()) != 0) return DDERR_INVALIDPARAMS;
    SDL_Rect dst{dstRect.left, dstRect.top, dstRect.right - dstRect.left, dstRect.bottom - dstRect.top};
    SDL_RenderCopy(renderer_, texture_, &upd, &dst);
    SDL_RenderPresent(renderer_);
    return DD_OK;
  }

  void SetCaption(const std::string& caption) override { SDL_SetWindowTitle(window_, caption.c_str()); }

  // With a renderer in full screen SDL already gives mouse points in the
  // frame's logical pixels; the software way scales the frame itself
  // (fitted, centred) and so maps the point back here.
  void toFrame(int32_t x, int32_t y, int32_t* fx, int32_t* fy) const {
    *fx = x;
    *fy = y;
    if (renderer_ || windowed_ || !window_) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    Rect d = fitted(w, h);
    int64_t dw = d.right - d.left, dh = d.bottom - d.top;
    if (dw <= 0 || dh <= 0) return;
    *fx = static_cast<int32_t>((int64_t{x} - d.left) * 640 / dw);
    *fy = static_cast<int32_t>((int64_t{y} - d.top) * 480 / dh);
  }
  void warpTo(int32_t fx, int32_t fy) const {
    if (!window_) return;
    int32_t x = fx, y = fy;
    if (renderer_ && !windowed_) {
      int wx = 0, wy = 0;
      SDL_RenderLogicalToWindow(renderer_, static_cast<float>(fx), static_cast<float>(fy), &wx, &wy);
      x = wx;
      y = wy;
    } else if (!windowed_) {
      int w = 0, h = 0;
      SDL_GetWindowSize(window_, &w, &h);
      Rect d = fitted(w, h);
      x = static_cast<int32_t>(d.left + int64_t{fx} * (d.right - d.left) / 640);
      y = static_cast<int32_t>(d.top + int64_t{fy} * (d.bottom - d.top) / 480);
    }
    SDL_WarpMouseInWindow(window_, x, y);
  }
  void Hide() override { SDL_HideWindow(window_); }

 private:
  // Desktop full screen: the frame scaled to fit, centred, black bars.
  static Rect fitted(int32_t winW, int32_t winH, int64_t sw = 640, int64_t sh = 480) {
    int64_t w = winW, h = w * sh / sw;
    if (h > winH) h = winH, w = h * sw / sh;
    int64_t x0 = (winW - w) / 2, y0 = (winH - h) / 2;
    return Rect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x0 + w),
                static_cast<int32_t>(y0 + h)};
  }

  // The software way: the frame converted to the window surface's pixels
  // and stretched (nearest neighbour) onto the destination, each source row
  // converted once and repeated rows copied.
  int32_t presentToWindowSurface(const Surface& frame, const Rect& s, const Rect& d) {
    SDL_Surface* ws = SDL_GetWindowSurface(window_);
    if (!ws) return DDERR_SURFACELOST;
    Rect dst = d;
    if (!windowed_) dst = fitted(ws->w, ws->h, s.right - s.left, s.bottom - s.top);
    dst.left = std::max(dst.left, 0);
    dst.top = std::max(dst.top, 0);
    dst.right = std::min(dst.right, ws->w);
    dst.bottom = std::min(dst.bottom, ws->h);
    if (dst.right <= dst.left || dst.bottom <= dst.top) return DDERR_INVALIDRECT;
    if (ws != lastSurface_ || ws->w != lastW_ || ws->h != lastH_) {
      // A new or resized window surface: the bars around the frame are black.
      SDL_FillRect(ws, nullptr, 0);
      lastSurface_ = ws;
      lastW_ = ws->w;
      lastH_ = ws->h;
    }
    bool direct = ws->format->BytesPerPixel == 4 && ws->format->Rmask == 0xFF0000 && ws->format->Gmask == 0xFF00 &&
                  ws->format->Bmask == 0xFF;
    int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    int sw = s.right - s.left, sh = s.bottom - s.top;
    if (static_cast<int>(cols_.size()) != dw || colsFor_ != sw) {
      cols_.resize(static_cast<size_t>(dw));
      for (int x = 0; x < dw; x++) cols_[static_cast<size_t>(x)] = static_cast<int32_t>((int64_t{2} * x + 1) * sw / (int64_t{2} * dw));
      // When every source pixel is shown one to four times, a row is
      // stretched by runs, source pixel by source pixel.
      runs_.assign(static_cast<size_t>(sw), 0);
      for (int x = 0; x < dw; x++) runs_[static_cast<size_t>(cols_[static_cast<size_t>(x)])]++;
      byRuns_ = sw >= 4 && std::all_of(runs_.begin(), runs_.end(), [](uint8_t r) { return r >= 1 && r <= 4; });
      colsFor_ = sw;
    }
    out_.resize(static_cast<size_t>(dw));
    if (SDL_MUSTLOCK(ws) && SDL_LockSurface(ws) != 0) return DDERR_SURFACELOST;
    int lastSy = -1;
    uint32_t* lastRow = nullptr;
    for (int y = 0; y < dh; y++) {
      int sy = s.top + static_cast<int>((int64_t{2} * y + 1) * sh / (int64_t{2} * dh));
      uint8_t* line = static_cast<uint8_t*>(ws->pixels) + static_cast<ptrdiff_t>(ws->pitch) * (dst.top + y);
      uint32_t* o = direct ? reinterpret_cast<uint32_t*>(line) + dst.left : out_.data();
      if (sy == lastSy && lastRow) {
        if (o != lastRow) std::memcpy(o, lastRow, static_cast<size_t>(dw) * 4);
      } else {
        if (dw == sw)
          convertRow(frame, s.left, sy, sw, o);
        else
          scaleRow(frame, s.left, sy, dw, o);
        lastSy = sy;
      }
      if (!direct) {
        // A window of another pixel format: SDL converts the finished row.
        SDL_ConvertPixels(dw, 1, SDL_PIXELFORMAT_RGB888, o, dw * 4, ws->format->format,
                          line + dst.left * ws->format->BytesPerPixel, ws->pitch);
      }
      lastRow = o;
    }
    if (SDL_MUSTLOCK(ws)) SDL_UnlockSurface(ws);
    SDL_UpdateWindowSurface(window_);
    return DD_OK;
  }

  // One row of the frame stretched to dw pixels of 0xRRGGBB in one pass.
  // Each source pixel is stored four times and the pointer moves on by its
  // run, so the next pixel overwrites the extra copies; the last three go
  // exactly, which keeps every store inside the row.
  template <typename Get>
  void stretchByRuns(int sw, uint32_t* out, Get get) {
    const uint8_t* r = runs_.data();
    int sx = 0;
    for (; sx < sw - 3; sx++) {
      uint32_t v = get(sx);
      out[0] = v;
      out[1] = v;
      out[2] = v;
      out[3] = v;
      out += r[sx];
    }
    for (; sx < sw; sx++) {
      uint32_t v = get(sx);
      for (int k = 0; k < r[sx]; k++) *out++ = v;
    }
  }

  void scaleRow(const Surface& f, int x0, int y, int dw, uint32_t* out) {
    const uint8_t* p = f.Pixels() + static_cast<ptrdiff_t>(f.Pitch()) * y;
    const int32_t* c = cols_.data();
    if (byRuns_) {
      int sw = colsFor_;
      switch (f.BitsPerPixel()) {
        case 8: {
          const uint32_t* lut = lut332().data();
          const uint8_t* q = p + x0;
          stretchByRuns(sw, out, [&](int i) { return lut[q[i]]; });
          return;
        }
        case 16: {
          const uint32_t* lut = lut565().data();
          const auto* q = reinterpret_cast<const uint16_t*>(p) + x0;
          stretchByRuns(sw, out, [&](int i) { return lut[q[i]]; });
          return;
        }
        default: {
          const auto* q = reinterpret_cast<const uint32_t*>(p) + x0;
          stretchByRuns(sw, out, [&](int i) { return q[i]; });
          return;
        }
      }
    }
    switch (f.BitsPerPixel()) {
      case 8: {
        const uint32_t* lut = lut332().data();
        const uint8_t* q = p + x0;
        for (int x = 0; x < dw; x++) out[x] = lut[q[c[x]]];
        break;
      }
      case 16: {
        const uint32_t* lut = lut565().data();
        const auto* q = reinterpret_cast<const uint16_t*>(p) + x0;
        for (int x = 0; x < dw; x++) out[x] = lut[q[c[x]]];
        break;
      }
      default: {
        const auto* q = reinterpret_cast<const uint32_t*>(p) + x0;
        for (int x = 0; x < dw; x++) out[x] = q[c[x]];
      }
    }
  }

  static const std::vector<uint32_t>& lut332() {
    static const std::vector<uint32_t> t = [] {
      std::vector<uint32_t> v(256);
      for (uint32_t i = 0; i < 256; i++) {
        uint32_t r = (i >> 5) * 255 / 7, g = ((i >> 2) & 7) * 255 / 7, b = (i & 3) * 255 / 3;
        v[i] = (r << 16) | (g << 8) | b;
      }
      return v;
    }();
    return t;
  }
  static const std::vector<uint32_t>& lut565() {
    static const std::vector<uint32_t> t = [] {
      std::vector<uint32_t> v(65536);
      for (uint32_t i = 0; i < 65536; i++) {
        uint32_t r = (i >> 11) & 31, g = (i >> 5) & 63, b = i & 31;
        v[i] = (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
      }
      return v;
    }();
    return t;
  }

  // One row of the frame as 0xRRGGBB.
  void convertRow(const Surface& f, int x0, int y, int w, uint32_t* out) {
    const uint8_t* p = f.Pixels() + static_cast<ptrdiff_t>(f.Pitch()) * y;
    switch (f.BitsPerPixel()) {
      case 8: {
        const uint32_t* lut = lut332().data();
        for (int x = 0; x < w; x++) out[x] = lut[p[x0 + x]];
        break;
      }
      case 16: {
        const uint32_t* lut = lut565().data();
        const auto* q = reinterpret_cast<const uint16_t*>(p) + x0;
        for (int x = 0; x < w; x++) out[x] = lut[q[x]];
        break;
      }
      default: std::memcpy(out, reinterpret_cast<const uint32_t*>(p) + x0, static_cast<size_t>(w) * 4);
    }
  }

  SDL_Surface* lastSurface_ = nullptr;
  int lastW_ = 0, lastH_ = 0;
  std::vector<int32_t> cols_;
  int colsFor_ = 0;
  std::vector<uint32_t> out_;
  std::vector<uint8_t> runs_;
  bool byRuns_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool windowed_ = true;
  bool vsync_ = false;
  int32_t bpp_ = 32, texBpp_ = 32;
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
  registerWindowEvents();
  auto d = std::make_unique<SdlDisplay>();
  if (!d->open(config, error)) return nullptr;
  return d;
}

void WindowPointToFrame(int32_t x, int32_t y, int32_t* frameX, int32_t* frameY) {
  int32_t fx = x, fy = y;
  if (liveDisplay) liveDisplay->toFrame(x, y, &fx, &fy);
  if (frameX) *frameX = fx;
  if (frameY) *frameY = fy;
}

void WarpCursorToFrame(int32_t frameX, int32_t frameY) {
  if (liveDisplay) liveDisplay->warpTo(frameX, frameY);
}

void SetWindowEventHandler(std::function<void(WindowEvent)> handler) {
  registerWindowEvents();
  windowHandler() = std::move(handler);
}

}  // namespace kvt
