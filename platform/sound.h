// Sound buffers played by our own mixer, and the audio device that hears it.
//
// The device runs at 44,100 Hz, 16-bit stereo. Every buffer holds one whole
// sound and is one voice: playing it again from the start cuts its earlier
// play. Volumes are hundredths of a decibel (0 = the sound's own level,
// -10000 = silence); frequencies are Hz of the sound's own data.
//
// Buffers work without a device (no sound card, tests): status, position
// and controls behave the same, only nothing is heard and nothing advances
// unless a test mixes by hand with MixForTest.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kvt {

class SoundBuffer;
using SoundBufferPtr = std::shared_ptr<SoundBuffer>;

// The wave format record of a sound file.
struct WaveFormat {
  uint16_t FormatTag = 0;
  uint16_t Channels = 0;
  uint32_t SamplesPerSec = 0;
  uint32_t AvgBytesPerSec = 0;
  uint16_t BlockAlign = 0;
  uint16_t BitsPerSample = 0;
  uint16_t ExtraSize = 0;
  uint32_t Extra = 0;
};

// Buffer capability flags.
constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr uint32_t DSBCAPS_CTRLPAN = 0x40;
constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x80;

// Play flags and status bits.
constexpr uint32_t DSBPLAY_LOOPING = 1;
constexpr uint32_t DSBSTATUS_PLAYING = 1;
constexpr uint32_t DSBSTATUS_LOOPING = 4;

constexpr int32_t DSBVOLUME_MIN = -10000;
constexpr int32_t DSBVOLUME_MAX = 0;
constexpr int32_t DSBFREQUENCY_ORIGINAL = 0;
constexpr int32_t DSBFREQUENCY_MIN = 100;
constexpr int32_t DSBFREQUENCY_MAX = 100000;

// Result codes of the buffer and device operations (0 = done).
constexpr int32_t DS_OK = 0;
constexpr int32_t DSERR_ALLOCATED = static_cast<int32_t>(0x8878000Au);
constexpr int32_t DSERR_CONTROLUNAVAIL = static_cast<int32_t>(0x8878001Eu);
constexpr int32_t DSERR_BADFORMAT = static_cast<int32_t>(0x88780064u);
constexpr int32_t DSERR_INVALIDPARAM = static_cast<int32_t>(0x80070057u);
constexpr int32_t DSERR_NODRIVER = static_cast<int32_t>(0x88780078u);
constexpr int32_t DSERR_OUTOFMEMORY = 7;

constexpr int32_t kMixRate = 44100;

class SoundBuffer {
 public:
  // A silent buffer of `bytes` bytes of sound in `format` (PCM: 8, 16 or
  // 24 bits, one or two channels). Returns nullptr and sets *error when the
  // format is not one we can play or the size holds no whole frame.
  static SoundBufferPtr Create(const WaveFormat& format, uint32_t bytes, uint32_t caps,
                               int32_t* error = nullptr);
  // A buffer of 16-bit sound (interleaved when stereo) that takes over the
  // samples given, so that a decoded sound is held once. A ragged last
  // frame is dropped.
  static SoundBufferPtr FromSamples(uint32_t samplesPerSec, uint16_t channels, std::vector<int16_t>&& samples,
                                    uint32_t caps, int32_t* error = nullptr);
  ~SoundBuffer();
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

  // Fills bytes [start, start + size) with sound in the buffer's own format;
  // the samples are converted for the mixer here, once.
  int32_t WriteBuffer(uint32_t start, const void* data, uint32_t size);

  // Plays from the current position; DSBPLAY_LOOPING loops.
  int32_t Play(uint32_t flags);
  // Stops; the position stays where the play was.
  int32_t Stop();
  // Byte offset into the buffer's data, rounded down to a whole frame.
  int32_t SetCurrentPosition(uint32_t bytePos);
  uint32_t GetCurrentPosition() const;
  uint32_t GetStatus() const;
  // -10000..0; anything else is refused and the old volume kept.
  int32_t SetVolume(int32_t volume);
  int32_t GetVolume() const;
  // 100..100000 Hz, or 0 for the sound's own rate; others are refused.
  int32_t SetFrequency(int32_t hz);
  int32_t GetFrequency() const;

  const WaveFormat& Format() const { return format_; }
  uint32_t BufferBytes() const { return bytes_; }
  uint32_t Caps() const { return caps_; }

 private:
  SoundBuffer() = default;
  // Create without the samples: the checks and the fields.
  static SoundBufferPtr Prepare(const WaveFormat& format, uint32_t bytes, uint32_t caps, int32_t* error);
  friend struct Mixer;

  WaveFormat format_;
  uint32_t caps_ = 0;
  uint32_t bytes_ = 0;
  uint32_t frameBytes_ = 0;  // bytes of one frame in the source format
  uint32_t frames_ = 0;
  int channels_ = 0;         // of data_: 1 or 2
  std::vector<int16_t> data_;

  // Voice state; touched by the mixer thread only under the mixer lock.
  bool active_ = false;  // in the mixer's voice list
  bool looping_ = false;
  uint64_t pos_ = 0;     // frames, 32.32 fixed point
  uint64_t step_ = 0;    // per output frame, 32.32 fixed point
  int32_t volume_ = 0;
  float gain_ = 1.0f;    // amplitude of volume_
  int32_t frequency_ = 0;
};

// The amplitude the mixer applies for a volume in hundredths of a dB.
float VolumeToGain(int32_t volume);

// The record a buffer is created from: capability flags and byte size.
struct SoundBufferDesc {
  uint32_t Flags = 0;
  uint32_t BufferBytes = 0;
};

// The audio device: while one exists the mixer plays into it. At most one
// at a time.
class SoundDevice {
 public:
  // Opens the default device; nullptr with a reason and code when there is
  // none (sound then stays silent).
  static std::unique_ptr<SoundDevice> Create(std::string* reason = nullptr, int32_t* error = nullptr);
  ~SoundDevice();
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;
  // Frames per device callback as the driver granted them.
  int Frames() const { return frames_; }
  const std::string& Driver() const { return driver_; }

 private:
  SoundDevice() = default;
  uint32_t id_ = 0;
  int frames_ = 0;
  std::string driver_;
};

// Mixes the next `frames` frames of every playing buffer into `out`
// (interleaved stereo), exactly as the device callback does.
void MixForTest(int16_t* out, int frames);
// Number of buffers playing now.
int PlayingVoiceCount();

}  // namespace kvt
