// Sound files built in the test: WAV files with chunks in any order, sizes
// that lie and odd formats; MPEG streams made frame by frame. Header-only so
// the engine tests can make sound files too.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound.h"

namespace kvt::test {

inline std::string Le16(uint32_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
inline std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// A chunk with its size (or a stated size that lies) and its pad byte.
inline std::string Chunk(const std::string& id, const std::string& body, int64_t statedSize = -1) {
  std::string c = id + Le32(statedSize < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(statedSize)) + body;
  if (body.size() % 2) c.push_back('\0');
  return c;
}

// A "fmt " chunk body; extraBytes adds the extension field and its bytes.
inline std::string FmtBody(int channels, int rate, int bits, int tag = 1, int extraBytes = -1) {
  const int align = channels * bits / 8;
  std::string b = Le16(static_cast<uint32_t>(tag)) + Le16(static_cast<uint32_t>(channels)) +
                  Le32(static_cast<uint32_t>(rate)) + Le32(static_cast<uint32_t>(rate * align)) +
                  Le16(static_cast<uint32_t>(align)) + Le16(static_cast<uint32_t>(bits));
  if (extraBytes >= 0) b += Le16(static_cast<uint32_t>(extraBytes)) + std::string(static_cast<size_t>(extraBytes), '\x55');
  return b;
}

inline std::string Riff(const std::string& chunks, const std::string& form = "WAVE") {
  return "RIFF" + Le32(static_cast<uint32_t>(4 + chunks.size())) + form + chunks;
}

inline std::string Pcm16(const std::vector<int16_t>& s) {
  std::string b;
  for (int16_t v : s) b += Le16(static_cast<uint16_t>(v));
  return b;
}

// A plain 16-bit PCM WAV file.
inline std::string Wav16(const std::vector<int16_t>& s, int channels = 2, int rate = 44100) {
  return Riff(Chunk("fmt ", FmtBody(channels, rate, 16)) + Chunk("data", Pcm16(s)));
}

// MPEG-1 Layer III frames at 128 kbit/s, 44,100 Hz, that decode to silence
// (all side information zero): 1152 samples each.
inline std::string SilentLayer3(int frames, bool stereo = false) {
  std::string s;
  for (int i = 0; i < frames; ++i) {
    s += std::string("\xFF\xFB\x90", 3) + (stereo ? '\x00' : '\xC0');
    s += std::string(413, '\0');
  }
  return s;
}

// MPEG-1 Layer I frames, mono 44,100 Hz at 128 kbit/s (136 bytes, 384
// samples each), with a square wave in the lowest subband: they decode to
// sound that is not silence.
inline std::string ToneLayer1(int frames) {
  std::string out;
  for (int i = 0; i < frames; ++i) {
    std::vector<int> bits;
    auto put = [&](unsigned v, int n) {
      for (int k = n - 1; k >= 0; --k) bits.push_back((v >> k) & 1);
    };
    put(0xFFFF40C0u, 32);  // sync, MPEG-1, Layer I, no CRC; 128 kbit/s; mono
    put(3, 4);             // subband 0: 4-bit samples
    for (int sb = 1; sb < 32; ++sb) put(0, 4);
    put(12, 6);  // scale factor 2^-3
    for (int k = 0; k < 12; ++k) put(k % 2 ? 12 : 3, 4);
    bits.resize(136 * 8, 0);
    for (size_t b = 0; b < bits.size(); b += 8) {
      int v = 0;
      for (int k = 0; k < 8; ++k) v = v * 2 + bits[b + static_cast<size_t>(k)];
      out.push_back(static_cast<char>(v));
    }
  }
  return out;
}

// Plays the buffer once from its start and returns what the mixer makes
// of it (stereo frames), at full volume.
inline std::vector<int16_t> Hear(SoundBuffer& b, int frames) {
  b.SetVolume(0);
  b.SetCurrentPosition(0);
  b.Play(0);
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  MixForTest(out.data(), frames);
  b.Stop();
  return out;
}

}  // namespace kvt::test
