#include "media/mp3.h"

namespace kvt {

// No MPEG decoder yet: every file is left to the WAV reader.
int32_t LoadCompressedWave(const std::string&, SoundBufferPtr&, SoundBufferDesc&, WaveFormat&) {
  return MP3_FAILED;
}

void InitMpegTables() {}

uint32_t MakeFourCC(const std::string& text) {
  uint32_t code = 0;
  for (size_t i = 0; i < 4 && i < text.size(); ++i)
    code |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * i);
  return code;
}

}  // namespace kvt
