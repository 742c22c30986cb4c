#include "media/sound_files.h"

namespace kvt {
// Without the sound layer no file becomes a buffer.
SoundBufferPtr CreateSndBuf(const std::string&, uint32_t) { return nullptr; }
}  // namespace kvt
