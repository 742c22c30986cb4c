#include "platform/picture_file.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstring>

#include "platform/picture_limits.h"

namespace kvt {

namespace {
uint32_t be16(const std::string& b, size_t o) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(b[o])) << 8) | static_cast<uint8_t>(b[o + 1]);
}

// The size a PNG, GIF or JPEG header claims, so that a hostile header is
// refused before the decoder allocates for it. False when the header does
// not say (the decoder then judges the file).
bool claimedSize(const std::string& b, int64_t& w, int64_t& h) {
  if (b.size() >= 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
    w = (int64_t{be16(b, 16)} << 16) | be16(b, 18);
    h = (int64_t{be16(b, 20)} << 16) | be16(b, 22);
    return true;
  }
  if (b.size() >= 10 && b.compare(0, 3, "GIF") == 0) {
    w = static_cast<uint8_t>(b[6]) | (static_cast<uint8_t>(b[7]) << 8);
    h = static_cast<uint8_t>(b[8]) | (static_cast<uint8_t>(b[9]) << 8);
    return true;
  }
  if (b.size() >= 4 && static_cast<uint8_t>(b[0]) == 0xFF && static_cast<uint8_t>(b[1]) == 0xD8) {
    size_t o = 2;
    while (o + 9 < b.size()) {
      if (static_cast<uint8_t>(b[o]) != 0xFF) return false;
      uint8_t m = static_cast<uint8_t>(b[o + 1]);
      if (m == 0xFF) {
        o++;
        continue;
      }
      if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
        h = be16(b, o + 5);
        w = be16(b, o + 7);
        return true;
      }
      o += 2 + be16(b, o + 2);
    }
  }
  return false;
}
}  // namespace

bool ReadPictureFileBytes(const std::string& path, std::string& bytes) {
  bytes.clear();
  if (path.empty()) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = false;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    long n = std::ftell(f);
    if (n >= 0 && n <= PICTURE_FILE_MAX_BYTES && std::fseek(f, 0, SEEK_SET) == 0) {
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
  int64_t cw = 0, ch = 0;
  if (claimedSize(bytes, cw, ch) && (cw > PICTURE_MAX_SIDE || ch > PICTURE_MAX_SIDE || cw * ch > PICTURE_MAX_PIXELS)) return false;
  static bool imgReady = false;
  if (!imgReady) {
    IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
    imgReady = true;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return false;
  // Only the formats a picture box reads; SDL2_image's other readers (XCF,
  // TGA, PCX, ...) are left out, and with them their risks.
  SDL_Surface* s = nullptr;
  if (IMG_isPNG(rw))
    s = IMG_LoadPNG_RW(rw);
  else if (IMG_isJPG(rw))
    s = IMG_LoadJPG_RW(rw);
  else if (IMG_isGIF(rw))
    s = IMG_LoadGIF_RW(rw);
  SDL_RWclose(rw);
  if (!s) return false;
  bool ok = false;
  if (s->w > 0 && s->h > 0 && int64_t{s->w} * s->h <= PICTURE_MAX_PIXELS) {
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
