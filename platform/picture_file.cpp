#include "platform/picture_file.h"
#include "platform/picture_limits.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kvt {

namespace {
// No picture the program shows comes near this; larger files are refused
// before anything is allocated for them.
uint32_t be16(const std::string& b, size_t o) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(b[o])) << 8) | static_cast<uint8_t>(b[o + 1]);
}

uint32_t be32(const std::string& b, size_t o) { return (be16(b, o) << 16) | be16(b, o + 2); }
uint32_t le16(const std::string& b, size_t o) {
  return static_cast<uint8_t>(b[o]) | (static_cast<uint32_t>(static_cast<uint8_t>(b[o + 1])) << 8);
}

// What a header claims: the size, and the most pixels the file's bytes can
// decode to with the format's best compression. A file that cannot hold
// what it claims is refused before the decoder allocates for it.
struct Claim {
  int64_t w = 0, h = 0;
  double maxPixels = 0;  // pixels the file can hold at most
};

// PNG: the chunk structure is walked first, since the decoder loops on a
// chunk whose length runs past the end of the file. Every chunk must lie
// within the file, IHDR first, and an image-data chunk must come before
// the end chunk (or the end of the file).
bool pngClaim(const std::string& b, Claim& c, std::string& err) {
  if (b.size() < 8 + 12 + 13) {
    err = "truncated";
    return false;
  }
  size_t o = 8;
  uint64_t idat = 0;
  bool sawIdat = false, first = true;
  int bitsPerPixel = 0;
  bool interlaced = false;
  while (o < b.size()) {
    if (b.size() - o < 12) {
      err = "truncated";
      return false;
    }
    const uint64_t len = be32(b, o);
    const std::string type = b.substr(o + 4, 4);
    if (len > b.size() - o - 12) {
      err = "truncated (a chunk runs past the end of the file)";
      return false;
    }
    if (first) {
      if (type != "IHDR" || len < 13) {
        err = "format (no PNG header chunk)";
        return false;
      }
      c.w = be32(b, o + 8);
      c.h = be32(b, o + 12);
      const int depth = static_cast<uint8_t>(b[o + 16]);
      const int colour = static_cast<uint8_t>(b[o + 17]);
      const int channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
      bitsPerPixel = depth * channels;
      interlaced = b[o + 20] != 0;
      first = false;
    } else if (type == "IDAT") {
      sawIdat = true;
      idat += len;
    } else if (type == "IEND") {
      break;
    }
    o += 12 + static_cast<size_t>(len);
  }
  if (!sawIdat) {
    err = "truncated (no image data)";
    return false;
  }
  if (bitsPerPixel <= 0) {
    err = "format";
    return false;
  }
  // Deflate gives at most 1032 bytes per byte; every row starts with a
  // filter byte (and an interlaced picture has up to seven passes of rows).
  const double raw = 1032.0 * static_cast<double>(idat);
  const double rows = static_cast<double>(c.h) * (interlaced ? 2.0 : 1.0) + (interlaced ? 14 : 0);
  c.maxPixels = std::max(0.0, (raw - rows) * 8.0 / bitsPerPixel) + 1;
  return true;
}

// JPEG: the frame header's size; every 8x8 block of the full-size component
// takes at least one bit, so a byte holds at most 512 pixels.
bool jpegClaim(const std::string& b, Claim& c) {
  size_t o = 2;
  while (o + 9 < b.size()) {
    if (static_cast<uint8_t>(b[o]) != 0xFF) return false;
    uint8_t m = static_cast<uint8_t>(b[o + 1]);
    if (m == 0xFF) {
      o++;
      continue;
    }
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      c.h = be16(b, o + 5);
      c.w = be16(b, o + 7);
      c.maxPixels = 512.0 * static_cast<double>(b.size());
      return true;
    }
    o += 2 + be16(b, o + 2);
  }
  return false;
}

// GIF: the first image, decoded here. SDL2_image's GIF reader frees wild
// pointers and allocates gigabytes for some broken files (a fuzz run found
// both), so GIFs never reach it. Colours come from the image's own table,
// else the global one; missing entries are black. Data that ends early or
// holds a code the table does not have ends the image there; the rest
// stays colour 0.
bool decodeGif(const std::string& b, DecodedPicture& out, std::string& err) {
  if (b.size() < 13) {
    err = "truncated";
    return false;
  }
  uint32_t global[256] = {}, local[256] = {};
  const uint8_t flags = static_cast<uint8_t>(b[10]);
  size_t o = 13;
  auto readTable = [&](uint32_t* table, int entries) {
    for (int i = 0; i < entries; ++i, o += 3) {
      if (o + 3 > b.size()) return false;
      table[i] = (static_cast<uint32_t>(static_cast<uint8_t>(b[o])) << 16) |
                 (static_cast<uint32_t>(static_cast<uint8_t>(b[o + 1])) << 8) | static_cast<uint8_t>(b[o + 2]);
    }
    return true;
  };
  if ((flags & 0x80) && !readTable(global, 2 << (flags & 7))) {
    err = "truncated";
    return false;
  }
  // Extensions are skipped up to the first image.
  while (o < b.size() && static_cast<uint8_t>(b[o]) == 0x21) {
    o += 2;
    while (o < b.size() && b[o] != 0) o += 1 + static_cast<uint8_t>(b[o]);
    ++o;
  }
  if (o + 10 > b.size() || static_cast<uint8_t>(b[o]) != 0x2C) {
    err = o >= b.size() ? "truncated (no image)" : "format (no image)";
    return false;
  }
  const int64_t w = le16(b, o + 5), h = le16(b, o + 7);
  const uint8_t iflags = static_cast<uint8_t>(b[o + 9]);
  o += 10;
  const uint32_t* colours = global;
  if (iflags & 0x80) {
    if (!readTable(local, 2 << (iflags & 7))) {
      err = "truncated";
      return false;
    }
    colours = local;
  }
  if (o >= b.size()) {
    err = "truncated";
    return false;
  }
  const int minCode = static_cast<uint8_t>(b[o++]);
  if (minCode < 1 || minCode > 11) {
    err = "format (code size)";
    return false;
  }
  // The image data, its sub-blocks joined.
  std::string data;
  while (o < b.size() && b[o] != 0) {
    const size_t len = static_cast<uint8_t>(b[o]);
    data.append(b, o + 1, std::min(len, b.size() - o - 1));
    o += 1 + len;
  }
  if (w <= 0 || h <= 0 || w > PICTURE_MAX_SIDE || h > PICTURE_MAX_SIDE || w * h > PICTURE_MAX_PIXELS) {
    err = "size (" + std::to_string(w) + "x" + std::to_string(h) + ")";
    return false;
  }
  if (static_cast<double>(w) * static_cast<double>(h) > 2731.0 * static_cast<double>(data.size()) + 4096) {
    err = "truncated (" + std::to_string(data.size()) + " bytes of image data cannot hold " + std::to_string(w) + "x" +
          std::to_string(h) + " pixels)";
    return false;
  }

  const size_t total = static_cast<size_t>(w) * static_cast<size_t>(h);
  std::vector<uint8_t> index;
  index.reserve(total);
  const int clear = 1 << minCode, end = clear + 1;
  std::vector<uint16_t> prefix(4096, 0);
  std::vector<uint8_t> suffix(4096, 0), stack(4098);
  int codeSize = minCode + 1, next = clear + 2, prev = -1;
  for (int i = 0; i < clear; ++i) suffix[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  uint32_t acc = 0;
  int bits = 0;
  size_t at = 0;
  uint8_t first = 0;
  while (index.size() < total) {
    while (bits < codeSize && at < data.size()) {
      acc |= static_cast<uint32_t>(static_cast<uint8_t>(data[at++])) << bits;
      bits += 8;
    }
    if (bits < codeSize) break;  // the data ends early
    const int code = static_cast<int>(acc & ((1u << codeSize) - 1));
    acc >>= codeSize;
    bits -= codeSize;
    if (code == clear) {
      codeSize = minCode + 1;
      next = clear + 2;
      prev = -1;
      continue;
    }
    if (code == end) break;
    if (prev < 0) {
      if (code >= clear) break;  // a first code must be a colour
      index.push_back(static_cast<uint8_t>(code));
      first = static_cast<uint8_t>(code);
      prev = code;
      continue;
    }
    if (code > next || (code == next && next >= 4096)) break;  // no such code
    size_t sp = 0;
    int c = code;
    if (code == next) {
      stack[sp++] = first;
      c = prev;
    }
    while (c >= clear && sp < 4096) {
      stack[sp++] = suffix[static_cast<size_t>(c)];
      c = prefix[static_cast<size_t>(c)];
    }
    stack[sp++] = static_cast<uint8_t>(c);
    first = static_cast<uint8_t>(c);
    while (sp > 0 && index.size() < total) index.push_back(stack[--sp]);
    if (next < 4096) {
      prefix[static_cast<size_t>(next)] = static_cast<uint16_t>(prev);
      suffix[static_cast<size_t>(next)] = first;
      ++next;
      if (next == (1 << codeSize) && codeSize < 12) ++codeSize;
    }
    prev = code;
  }
  if (index.empty()) {
    err = "truncated (no pixels)";
    return false;
  }
  index.resize(total, 0);

  out.width = static_cast<int32_t>(w);
  out.height = static_cast<int32_t>(h);
  out.xrgb.resize(total);
  // Interlaced rows come in four passes.
  std::vector<int64_t> rowOrder;
  rowOrder.reserve(static_cast<size_t>(h));
  if (iflags & 0x40) {
    const int64_t starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int64_t y = starts[pass]; y < h; y += steps[pass]) rowOrder.push_back(y);
  } else {
    for (int64_t y = 0; y < h; ++y) rowOrder.push_back(y);
  }
  for (size_t r = 0; r < rowOrder.size(); ++r) {
    const uint8_t* src = index.data() + r * static_cast<size_t>(w);
    uint32_t* dst = out.xrgb.data() + static_cast<size_t>(rowOrder[r]) * static_cast<size_t>(w);
    for (int64_t x = 0; x < w; ++x) dst[x] = colours[src[x]];
  }
  return true;
}

// False with a reason when the bytes are refused before decoding.
bool checkClaim(const std::string& b, std::string& err) {
  Claim c;
  bool known = false;
  if (b.size() >= 8 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
    if (!pngClaim(b, c, err)) return false;
    known = true;
  } else if (b.size() >= 4 && static_cast<uint8_t>(b[0]) == 0xFF && static_cast<uint8_t>(b[1]) == 0xD8) {
    known = jpegClaim(b, c);
  }
  if (!known) return true;  // the decoder judges the file
  if (c.w > PICTURE_MAX_SIDE || c.h > PICTURE_MAX_SIDE || c.w * c.h > PICTURE_MAX_PIXELS) {
    err = "size (" + std::to_string(c.w) + "x" + std::to_string(c.h) + ")";
    return false;
  }
  if (static_cast<double>(c.w) * static_cast<double>(c.h) > c.maxPixels) {
    err = "truncated (" + std::to_string(b.size()) + " bytes cannot hold " + std::to_string(c.w) + "x" +
          std::to_string(c.h) + " pixels)";
    return false;
  }
  return true;
}

// The decoders of SDL2_image write their warnings to stderr, a flood of
// them for some broken files: stderr points to /dev/null while one runs.
bool g_quietDecoders = true;

class QuietStderr {
 public:
  QuietStderr() {
    if (!g_quietDecoders) return;
    std::fflush(stderr);
    saved_ = ::dup(2);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      ::dup2(saved_, 2);
      ::close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};
}  // namespace

bool ReadPictureFileBytes(const std::string& path, std::string& bytes, FileReadStatus* why) {
  const FileReadStatus st = ReadRegularFile(path, bytes, PICTURE_FILE_MAX_BYTES);
  if (why) *why = st;
  return st == FileReadStatus::Ok;
}

void SetPictureDecoderQuiet(bool quiet) { g_quietDecoders = quiet; }

bool DecodePictureWithSdlImage(const std::string& bytes, DecodedPicture& out, std::string* error) {
  out = DecodedPicture{};
  std::string dummy;
  std::string& err = error ? *error : dummy;
  err.clear();
  if (bytes.empty()) {
    err = "empty file";
    return false;
  }
  if (bytes.size() >= 6 && (bytes.compare(0, 6, "GIF87a") == 0 || bytes.compare(0, 6, "GIF89a") == 0)) {
    if (decodeGif(bytes, out, err)) return true;
    out = DecodedPicture{};
    return false;
  }
  if (!checkClaim(bytes, err)) return false;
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
  bool known = true;
  {
    QuietStderr quiet;
    if (IMG_isPNG(rw))
      s = IMG_LoadPNG_RW(rw);
    else if (IMG_isJPG(rw))
      s = IMG_LoadJPG_RW(rw);
    else
      known = false;
  }
  SDL_RWclose(rw);
  if (!s) {
    err = known ? std::string("format (") + SDL_GetError() + ")" : "format (not a picture)";
    return false;
  }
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
  if (!ok) {
    out = DecodedPicture{};
    err = "size";
  }
  return ok;
}

}  // namespace kvt
