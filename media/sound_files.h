// Sound files (WAV, MP3) into sound buffers.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/sound.h"

namespace kvt {

// Every buffer made from a file gets these controls (frequency, pan, volume,
// position notification, global focus, exact play position).
constexpr uint32_t SNDBUF_FLAGS = 0x181E0;

struct SoundFileState {
  // The file ReadWaveHeader opened, left at the first byte of its samples.
  std::FILE* SoundFileNo = nullptr;
  // Bytes of the "data" chunk of the last recognised WAV file, cut to what
  // the file really holds.
  int32_t SoundDataSize = 0;
  // Why the last CreateSndBuf made no buffer (a DSERR_ code, 0 when the
  // file itself was missing or unreadable).
  int32_t LastError = 0;
  // Why the last CreateSndBuf made no buffer, for the log ("missing",
  // "format (...)", "size (...)", "truncated (...)"); "" after a success.
  std::string LastReason;
};
extern SoundFileState soundfiles;

// Bytes the mixer holds for fileBytes of sound in format (16-bit samples).
uint64_t HeldSampleBytes(const WaveFormat& format, uint32_t fileBytes);

// Reads the RIFF/WAVE header; an all-zero record when the file is not one.
WaveFormat ReadWaveHeader(const std::string& path);

// A new buffer holding the whole file, or none. When only a sibling with
// the extension mp3 (then wav) exists, that file is loaded and `path` names
// it on return; `desc` and `format` describe the buffer made.
// A sound whose samples would take more than maxSampleBytes is refused
// (a WAV before anything is allocated for it).
SoundBufferPtr CreateSndBuf(std::string& path, SoundBufferDesc& desc, WaveFormat& format,
                            uint64_t maxSampleBytes = UINT64_MAX);
// The same for callers that need neither the path found nor the format.
SoundBufferPtr CreateSndBuf(const std::string& path, uint32_t capsFlags);

}  // namespace kvt
