// Sound buffers played by our own mixer (filled in by the sound layer).
#pragma once
#include <memory>

namespace kvt {
class SoundBuffer;
using SoundBufferPtr = std::shared_ptr<SoundBuffer>;
}  // namespace kvt
