// MPEG audio files (bare MP3, behind an ID3v2 tag, RIFF "RMP3", or RIFF
// "WAVE" with format tag 85) decoded into a sound buffer.
#pragma once
#include <cstdint>
#include <string>

#include "platform/sound.h"

namespace kvt {

// Results of LoadCompressedWave.
constexpr int32_t MP3_DECODED = -1;   // buffer made and filled
constexpr int32_t MP3_NOT_MPEG = 999; // PCM WAV or no MPEG stream: the caller reads it
constexpr int32_t MP3_FAILED = 0;     // looked like MPEG but a step failed

struct Mp3Tables {
  // kbit/s by version (0 MPEG-1, 1 MPEG-2), layer (0 I, 1 II, 2 III) and
  // bit-rate index; Hz by version and sampling-frequency index.
  int32_t MpegBitrateTable[2][3][16];
  int32_t MpegSampleRateTable[2][4];
};
extern Mp3Tables mp3tables;

// Decodes the file into `buffer`; on success desc.BufferBytes and format
// describe the decoded PCM.
int32_t LoadCompressedWave(const std::string& path, SoundBufferPtr& buffer, SoundBufferDesc& desc,
                           WaveFormat& format);
// Fills the frame-header tables; once at start-up.
void InitMpegTables();
// The first four characters packed with the first in the lowest byte.
uint32_t MakeFourCC(const std::string& text);

}  // namespace kvt
