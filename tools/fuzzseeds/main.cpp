// Writes seed files for the picture and sound fuzz targets: small PNG, JPEG
// and GIF pictures and MPEG audio files in the containers the sound loader
// knows, so that a fuzz run starts inside every decoder.
//   kvt_fuzz_seeds pictures|sounds FOLDER
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_io.h"

namespace {

std::string le16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

bool put(const std::string& dir, const std::string& name, const std::string& bytes) {
  if (kvt::WriteFileAtomic(dir + "/" + name, bytes)) return true;
  std::fprintf(stderr, "kvt_fuzz_seeds: cannot write %s/%s\n", dir.c_str(), name.c_str());
  return false;
}

// ---- pictures ------------------------------------------------------------

SDL_Surface* pattern(int w, int h, int kind) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  if (!s) return nullptr;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t v = kind == 0   ? static_cast<uint32_t>((x * 255 / w) << 16 | (y * 255 / h) << 8 | 0x40)
                   : kind == 1 ? (((x / 4 + y / 4) & 1) ? 0xFFFFFFu : 0u)
                               : static_cast<uint32_t>((x * 37 + y * 91) * 0x010305);
      static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] = v & 0xFFFFFF;
    }
  return s;
}

// A GIF of palette indices written by hand (SDL2_image saves none): codes
// of min+1 bits, with a clear code often enough that the code size never
// grows.
std::string gif(int w, int h, int frames, bool extensions) {
  std::string g = "GIF89a" + le16(static_cast<uint32_t>(w)) + le16(static_cast<uint32_t>(h));
  g += std::string("\xF1\x00\x00", 3);  // a global table of 4 colours
  g += std::string("\x00\x00\x00\xFF\x00\x00\x00\xFF\x00\xFF\xFF\xFF", 12);
  if (extensions) {
    g += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    g += std::string("\x21\xFE\x05hello\x00", 9);
  }
  for (int f = 0; f < frames; ++f) {
    if (extensions) g += std::string("\x21\xF9\x04\x05\x0A\x00\x02\x00", 8);  // delay, transparent colour 2
    g += "\x2C" + le16(0) + le16(0) + le16(static_cast<uint32_t>(w)) + le16(static_cast<uint32_t>(h)) + '\0';
    const int minCode = 2, clear = 1 << minCode, end = clear + 1, bits = minCode + 1;
    std::vector<int> codes{clear};
    int sinceClear = 0;
    for (int i = 0; i < w * h; ++i) {
      codes.push_back(((i % w) / 3 + i / w + f) & 3);
      if (++sinceClear == (1 << bits) - clear - 3) {
        codes.push_back(clear);
        sinceClear = 0;
      }
    }
    codes.push_back(end);
    std::string data;
    uint32_t acc = 0;
    int n = 0;
    for (int c : codes) {
      acc |= static_cast<uint32_t>(c) << n;
      n += bits;
      while (n >= 8) {
        data.push_back(static_cast<char>(acc & 0xFF));
        acc >>= 8;
        n -= 8;
      }
    }
    if (n > 0) data.push_back(static_cast<char>(acc & 0xFF));
    g += static_cast<char>(minCode);
    for (size_t o = 0; o < data.size(); o += 255) {
      const size_t len = std::min<size_t>(255, data.size() - o);
      g += static_cast<char>(len);
      g += data.substr(o, len);
    }
    g += '\0';
  }
  return g + "\x3B";
}

bool pictures(const std::string& dir) {
  struct Size {
    int w, h;
  } sizes[] = {{1, 1}, {7, 5}, {32, 24}, {96, 64}};
  bool ok = true;
  int n = 0;
  for (const Size& z : sizes) {
    for (int kind = 0; kind < 3; ++kind, ++n) {
      SDL_Surface* s = pattern(z.w, z.h, kind);
      if (!s) return false;
      const std::string base = dir + "/seed" + std::to_string(n);
      ok &= IMG_SavePNG(s, (base + ".png").c_str()) == 0;
      ok &= IMG_SaveJPG(s, (base + "_q90.jpg").c_str(), 90) == 0;
      if (kind == 1) ok &= IMG_SaveJPG(s, (base + "_q20.jpg").c_str(), 20) == 0;
      // A palette picture saves as a palette PNG.
      if (SDL_Surface* p = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_INDEX8, 0)) {
        ok &= IMG_SavePNG(p, (base + "_pal.png").c_str()) == 0;
        SDL_FreeSurface(p);
      }
      SDL_FreeSurface(s);
    }
    ok &= put(dir, "seed_" + std::to_string(z.w) + "x" + std::to_string(z.h) + ".gif", gif(z.w, z.h, 1, false));
  }
  ok &= put(dir, "seed_anim.gif", gif(16, 12, 3, true));
  return ok;
}

// ---- sounds --------------------------------------------------------------

// MPEG-1 Layer III frames at 128 kbit/s, 44,100 Hz, all side information
// zero: they decode to silence.
std::string layer3(int frames, bool stereo) {
  std::string s;
  for (int i = 0; i < frames; ++i) s += std::string("\xFF\xFB\x90", 3) + (stereo ? '\x00' : '\xC0') + std::string(413, '\0');
  return s;
}

// MPEG-2 Layer III at 64 kbit/s, 22,050 Hz (a frame of 576 samples).
std::string layer3Mpeg2(int frames) {
  std::string s;
  for (int i = 0; i < frames; ++i) s += std::string("\xFF\xF3\x80\xC0", 4) + std::string(204, '\0');
  return s;
}

// MPEG-1 Layer I frames, mono, 128 kbit/s, with a square wave in the lowest
// subband; Layer II frames of 192 kbit/s with nothing allocated.
std::string layer1(int frames) {
  std::string out;
  for (int i = 0; i < frames; ++i) {
    std::vector<int> bits;
    auto add = [&](unsigned v, int n) {
      for (int k = n - 1; k >= 0; --k) bits.push_back((v >> k) & 1);
    };
    add(0xFFFF40C0u, 32);
    add(3, 4);
    for (int sb = 1; sb < 32; ++sb) add(0, 4);
    add(12, 6);
    for (int k = 0; k < 12; ++k) add(k % 2 ? 12 : 3, 4);
    bits.resize(136 * 8, 0);
    for (size_t b = 0; b < bits.size(); b += 8) {
      int v = 0;
      for (int k = 0; k < 8; ++k) v = v * 2 + bits[b + static_cast<size_t>(k)];
      out.push_back(static_cast<char>(v));
    }
  }
  return out;
}
std::string layer2(int frames) {
  std::string s;
  for (int i = 0; i < frames; ++i) s += std::string("\xFF\xFD\xA0\x00", 4) + std::string(623, '\0');
  return s;
}

std::string chunk(const std::string& id, const std::string& body) {
  std::string c = id + le32(static_cast<uint32_t>(body.size())) + body;
  if (body.size() % 2) c.push_back('\0');
  return c;
}
std::string riff(const std::string& form, const std::string& chunks) {
  return "RIFF" + le32(static_cast<uint32_t>(4 + chunks.size())) + form + chunks;
}
std::string id3v2(size_t bodyBytes) {
  std::string t = "ID3\x04\x00\x00";
  t += static_cast<char>((bodyBytes >> 21) & 0x7F);
  t += static_cast<char>((bodyBytes >> 14) & 0x7F);
  t += static_cast<char>((bodyBytes >> 7) & 0x7F);
  t += static_cast<char>(bodyBytes & 0x7F);
  return t + std::string(bodyBytes, '\0');
}
std::string id3v1() { return "TAG" + std::string(125, ' '); }

bool sounds(const std::string& dir) {
  const std::string stereo = layer3(8, true);
  // The format chunk of an MPEG stream in a WAVE file (tag 85).
  const std::string fmt85 = chunk("fmt ", le16(85) + le16(2) + le32(44100) + le32(16000) + le16(1) + le16(0) + le16(12) +
                                              le16(1) + le32(2) + le16(418) + le16(1) + le16(1393));
  bool ok = true;
  ok &= put(dir, "l3_mono.mp3", layer3(6, false));
  ok &= put(dir, "l3_stereo.mp3", stereo);
  ok &= put(dir, "l3_mpeg2.mp3", layer3Mpeg2(10));
  ok &= put(dir, "l1_tone.mp3", layer1(12));
  ok &= put(dir, "l2.mp3", layer2(6));
  ok &= put(dir, "id3_both.mp3", id3v2(64) + stereo + id3v1());
  ok &= put(dir, "wave85.wav", riff("WAVE", fmt85 + chunk("fact", le32(9216)) + chunk("data", stereo)));
  ok &= put(dir, "rmp3.wav", riff("RMP3", chunk("data", layer3(6, false))));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kvt_fuzz_seeds pictures|sounds FOLDER\n");
    return 2;
  }
  const std::string what = argv[1], dir = argv[2];
  IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
  if (what == "pictures") return pictures(dir) ? 0 : 1;
  if (what == "sounds") return sounds(dir) ? 0 : 1;
  std::fprintf(stderr, "kvt_fuzz_seeds: unknown kind %s\n", what.c_str());
  return 2;
}
