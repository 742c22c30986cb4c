// Sound files (WAV, MP3) into sound buffers.
#pragma once
#include <cstdint>
#include <string>

#include "platform/sound.h"

namespace kvt {

// Buffer capability flags as the callers name them.
constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x80;

// A new buffer holding the file, or none when it cannot be read.
SoundBufferPtr CreateSndBuf(const std::string& path, uint32_t capsFlags);

}  // namespace kvt
