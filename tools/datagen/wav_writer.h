// Writes 16-bit PCM RIFF/WAVE files, the format the sound loader reads
// directly.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kvt::datagen {

constexpr int kSampleRate = 44100;

// Samples are interleaved when channels is 2. Floats are clamped to
// [-1, 1] and scaled to 16 bits. Returns false when the file cannot be
// written.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int channels,
              int rate = kSampleRate);
bool WriteWav16(const std::string& path, const std::vector<int16_t>& samples, int channels,
                int rate = kSampleRate);

}  // namespace kvt::datagen
