// PNG files of 0xRRGGBB frames for the golden-frame tests, through SDL_image.
#pragma once
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kvt::test {

// Carries a picture between memory and a PNG file, with the pixel at (x, y) stored at y * width +
// x. Both functions return false on failure.
struct Frame {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> xrgb;  // row after row
};

inline bool SavePng(const std::string& path, const Frame& f) {
  // The surface borrows the vector's pixels, so f must outlive it; freeing the surface leaves them
  // alone.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(f.xrgb.data()), f.width, f.height, 32,
                                                      f.width * 4, SDL_PIXELFORMAT_XRGB8888);
  if (!s) return false;
  bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

inline bool LoadPng(const std::string& path, Frame& f) {
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) return false;
  // A PNG may load in another pixel layout, so it is converted before being read as 32-bit values.
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_XRGB8888, 0);
  SDL_FreeSurface(s);
  if (!c) return false;
  f.width = c->w;
  f.height = c->h;
  f.xrgb.resize(static_cast<size_t>(c->w) * c->h);
  for (int y = 0; y < c->h; ++y) {
    // Rows are stepped by pitch in bytes, since a surface's rows may be padded.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(c->pixels) + y * c->pitch);
    for (int x = 0; x < c->w; ++x) f.xrgb[static_cast<size_t>(y) * c->w + x] = row[x] & 0xFFFFFF;
  }
  SDL_FreeSurface(c);
  return true;
}

}  // namespace kvt::test
