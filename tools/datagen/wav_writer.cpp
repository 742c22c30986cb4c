/*
 * Builds the 44-byte header and the little-endian sample data in memory, then writes both to the
 * file. The float version converts to 16 bits and hands over to WriteWav16, which does the
 * argument checks and all file output for both.
 */
#include "tools/datagen/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace kvt::datagen {

namespace {
void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
}  // namespace

bool WriteWav16(const std::string& path, const std::vector<int16_t>& samples, int channels,
                int rate) {
  // Checked before the file is opened, so bad arguments leave an existing file untouched.
  if (channels < 1 || channels > 2 || rate <= 0) return false;
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  const uint32_t blockAlign = static_cast<uint32_t>(channels) * 2;
  std::string h;
  h.reserve(44);
  h += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
  Put32(h, 36 + dataBytes);
  h += "WAVE";
  h += "fmt ";
  Put32(h, 16);
  Put16(h, 1);  // PCM
  Put16(h, static_cast<uint32_t>(channels));
  Put32(h, static_cast<uint32_t>(rate));
  // Bytes per second: stereo at 44100 gives 44100 * 4 = 176400.
  Put32(h, static_cast<uint32_t>(rate) * blockAlign);
  Put16(h, blockAlign);
  Put16(h, 16);
  h += "data";
  Put32(h, dataBytes);
  std::string body;
  body.reserve(dataBytes);
  for (int16_t v : samples) Put16(body, static_cast<uint16_t>(v));
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(h.data(), static_cast<std::streamsize>(h.size()));
  f.write(body.data(), static_cast<std::streamsize>(body.size()));
  return static_cast<bool>(f);
}

bool WriteWav(const std::string& path, const std::vector<float>& samples, int channels, int rate) {
  std::vector<int16_t> pcm(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    float v = std::clamp(samples[i], -1.0f, 1.0f);
    // Scaling by 32767 keeps both extremes within int16_t: 1 becomes 32767 and -1 becomes -32767.
    pcm[i] = static_cast<int16_t>(std::lrint(v * 32767.0f));
  }
  return WriteWav16(path, pcm, channels, rate);
}

}  // namespace kvt::datagen
