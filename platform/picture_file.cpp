#include "platform/picture_file.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstring>

namespace kvt {

namespace {
// No picture the program shows comes near this; larger files are refused
// before anything is allocated for them.
constexpr long kMaxPictureFile = 128L << 20;
constexpr int64_t kMaxPixels = int64_t{1} << 25;
}  // namespace

bool ReadPictureFileBytes(const std::string& path, std::string& bytes) {
  bytes.clear();
  if (path.empty()) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = false;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    long n = std::ftell(f);
    if (n >= 0 && n <= kMaxPictureFile && std::fseek(f, 0, SEEK_SET) == 0) {
      bytes.resize(static_cast<size_t>(n));
      ok = n == 0 || std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
  }
  std::fclose(f);
  if (!ok) bytes.clear();
  return ok;
}

bool DecodePictureWithSdlImage(const std::string& bytes, DecodedPicture& out) {
  out = DecodedPicture{};
  if (bytes.empty()) return false;
  static bool imgReady = false;
  if (!imgReady) {
    IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
    imgReady = true;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return false;
  SDL_Surface* s = IMG_Load_RW(rw, 1);
  if (!s) return false;
  bool ok = false;
  if (s->w > 0 && s->h > 0 && int64_t{s->w} * s->h <= kMaxPixels) {
    if (SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB888, 0)) {
      out.width = c->w;
      out.height = c->h;
      out.xrgb.resize(static_cast<size_t>(c->w) * static_cast<size_t>(c->h));
      if (SDL_LockSurface(c) == 0) {
        for (int y = 0; y < c->h; y++) {
          const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(c->pixels) +
                                                              static_cast<ptrdiff_t>(c->pitch) * y);
          uint32_t* o = out.xrgb.data() + static_cast<ptrdiff_t>(c->w) * y;
          for (int x = 0; x < c->w; x++) o[x] = row[x] & 0xFFFFFF;
        }
        SDL_UnlockSurface(c);
        ok = true;
      }
      SDL_FreeSurface(c);
    }
  }
  SDL_FreeSurface(s);
  if (!ok) out = DecodedPicture{};
  return ok;
}

}  // namespace kvt
