/*
 * Software mixer that keeps each sound as 16-bit samples and sums the playing ones into a stereo
 * stream for SDL. Play puts a buffer on one shared voice list; SDL's audio thread then calls
 * AudioCallback, which has the mixer add each voice into a float accumulator, step its position,
 * drop it when it ends, and write clamped 16-bit output. Positions and steps are 32.32 fixed
 * point, so a frequency change only alters the step. One mutex guards the list and the playback
 * state of the buffers, since the UI and audio threads both touch them. Buffers can exist and be
 * started with no device open.
 */
#include "platform/sound.h"

#include <SDL.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

namespace kvt {

namespace {
// One whole frame in 32.32 fixed point: the upper 32 bits of a position are the frame index, the
// lower 32 the fraction between frames.
constexpr uint64_t kOne = uint64_t{1} << 32;
// Frames mixed per pass; it sizes the accumulator on the audio thread's stack, two floats per
// frame.
constexpr int kChunk = 512;
// Longest sound we hold; keeps positions in 32.32 fixed point far from overflow.
constexpr uint32_t kMaxFrames = 0x7FFFFFFFu;
// Rates of sound data we accept; the mixer steps through anything in this range.
constexpr uint32_t kMinDataRate = 100;
constexpr uint32_t kMaxDataRate = 384000;

// Source frames to advance per output frame. Data at kMixRate gives exactly kOne, which selects
// the plain path in MixVoice; half that rate gives 0x80000000, so each source frame spans two
// output frames.
uint64_t StepFor(int32_t hz) { return (static_cast<uint64_t>(hz) << 32) / kMixRate; }

constexpr float kFracScale = 1.0f / 16777216.0f;  // the top 24 bits of a 32-bit fraction

// The plain loops in blocks of fixed length, which the compiler turns into
// vector code even at -O2.
void AddScaled(float* __restrict a, const int16_t* __restrict s, int n, float g) {
  // Here n counts samples, not frames, so a stereo caller passes twice its frame count.
  int k = 0;
  for (; k + 16 <= n; k += 16)
    for (int j = 0; j < 16; ++j) a[k + j] += static_cast<float>(s[k + j]) * g;
  for (; k < n; ++k) a[k] += static_cast<float>(s[k]) * g;
}
// Here n counts frames: each mono sample is added to both sides, so a receives 2 * n values.
void AddScaledMono(float* __restrict a, const int16_t* __restrict s, int n, float g) {
  int k = 0;
  for (; k + 8 <= n; k += 8)
    for (int j = 0; j < 8; ++j) {
      const float v = static_cast<float>(s[k + j]) * g;
      a[2 * (k + j)] += v;
      a[2 * (k + j) + 1] += v;
    }
  for (; k < n; ++k) {
    const float v = static_cast<float>(s[k]) * g;
    a[2 * k] += v;
    a[2 * k + 1] += v;
  }
}
// Dropping the low 8 bits leaves 24, which a float holds exactly and which stay positive as a
// signed int. A fraction of 0x80000000 becomes 0x800000, times the scale 0.5; the result stays
// below 1.
inline float Frac(uint64_t pos) {
  return static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(pos) >> 8)) * kFracScale;
}
// The difference is taken as int32_t because two 16-bit samples can lie 65535 apart.
inline float Lerp(int32_t s0, int32_t s1, float f) {
  return static_cast<float>(s0) + static_cast<float>(s1 - s0) * f;
}
}  // namespace

// The voice list and the lock every voice change takes. Never destroyed, so
// buffers released during exit still find it.
struct Mixer {
  std::mutex lock;
  std::vector<SoundBuffer*> voices;
  SDL_AudioDeviceID device = 0;

  // Room reserved up front, so starting a voice does not normally allocate while the audio thread
  // waits for the lock.
  Mixer() { voices.reserve(1024); }

  // The caller holds the lock. Starting a voice that already plays must not list it twice, or it
  // would be mixed twice and run at double speed.
  void Activate(SoundBuffer* b) {
    if (b->active_) return;
    b->active_ = true;
    voices.push_back(b);
  }
  // The caller holds the lock. The last voice fills the gap, so removal shifts nothing and the
  // list order means nothing. The buffer's position is kept, so a later Play resumes there.
  void Deactivate(SoundBuffer* b) {
    if (!b->active_) return;
    b->active_ = false;
    auto it = std::find(voices.begin(), voices.end(), b);
    if (it != voices.end()) {
      *it = voices.back();
      voices.pop_back();
    }
  }

  // Adds up to `frames` frames of one voice into acc; false when it ended.
  static bool MixVoice(SoundBuffer& b, float* acc, int frames);
  static void Prefetch(const SoundBuffer& b, int frames);
  void Mix(int16_t* out, int frames);
};

namespace {
Mixer& mixer() {
  static Mixer* m = new Mixer;
  return *m;
}

void AudioCallback(void*, Uint8* stream, int len) {
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  // A frame is two 16-bit samples, hence 4 bytes.
  m.Mix(reinterpret_cast<int16_t*>(stream), len / 4);
}
}  // namespace

// Each turn of the loop picks one of three ways to produce output: a plain scaled add at the mix
// rate, interpolation up to the last frame, or a single frame interpolated from the last one. The
// caller holds the lock, and the buffer has at least one frame, which Prepare ensures; n - 1 and
// the modulo depend on that.
bool Mixer::MixVoice(SoundBuffer& b, float* acc, int frames) {
  const int16_t* d = b.data_.data();
  const uint64_t n = b.frames_;
  const uint64_t end = n << 32;
  const float g = b.gain_;
  const uint64_t step = b.step_;
  const bool stereo = b.channels_ == 2;
  int done = 0;
  while (done < frames) {
    if (b.pos_ >= end) {
      if (!b.looping_) {
        b.pos_ = 0;
        return false;
      }
      // The overshoot is kept so that the loop stays in time: with 100 frames, position 100.5
      // wraps to 0.5, not to 0.
      b.pos_ %= end;
    }
    const uint64_t idx = b.pos_ >> 32;
    const int todo = frames - done;
    float* a = acc + 2 * done;
    // Whole-frame position and step need no interpolation. The position then advances by whole
    // frames, so this path keeps applying until the step changes.
    if (step == kOne && (b.pos_ & 0xFFFFFFFFu) == 0) {
      const int cnt = static_cast<int>(std::min<uint64_t>(n - idx, static_cast<uint64_t>(todo)));
      if (stereo) AddScaled(a, d + 2 * idx, 2 * cnt, g);
      else AddScaledMono(a, d + idx, cnt, g);
      b.pos_ += static_cast<uint64_t>(cnt) << 32;
      done += cnt;
      continue;
    }
    // Linear interpolation between a frame and the next; the next of the last
    // frame is the first when looping, else the last frame itself.
    const uint64_t lastStart = (n - 1) << 32;
    if (b.pos_ < lastStart) {
      // Output frames that still start before the last source frame, rounded up; each of them has
      // a successor to read. With 4 frames, position 0 and step 1.5, the limit is 3 and room is 2:
      // positions 0 and 1.5 are mixed, and the next is 3.
      const uint64_t room = (lastStart - b.pos_ + step - 1) / step;
      const int cnt = static_cast<int>(std::min<uint64_t>(room, static_cast<uint64_t>(todo)));
      uint64_t p = b.pos_;
      int k = 0;
#if defined(__SSE2__)
      // Two output frames per pass, both sides at once.
      const __m128 gain = _mm_set1_ps(g);
      if (stereo) {
        for (; k + 2 <= cnt; k += 2) {
          // Each frame with its successor: four samples in one load.
          const __m128i ra = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + 2 * (p >> 32)));
          const float fa = Frac(p);
          p += step;
          const __m128i rb = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + 2 * (p >> 32)));
          const float fb = Frac(p);
          p += step;
          // Pairing each sample with itself and shifting right by 16 sign-extends it to 32 bits.
          // The vector then holds left, right, next left, next right.
          const __m128 xa = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(ra, ra), 16));
          const __m128 xb = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(rb, rb), 16));
          // lo collects the current frames of both output positions and hi their successors, so
          // one expression interpolates all four values.
          const __m128 lo = _mm_shuffle_ps(xa, xb, _MM_SHUFFLE(1, 0, 1, 0));
          const __m128 hi = _mm_shuffle_ps(xa, xb, _MM_SHUFFLE(3, 2, 3, 2));
          const __m128 f = _mm_setr_ps(fa, fa, fb, fb);
          const __m128 v = _mm_mul_ps(_mm_add_ps(lo, _mm_mul_ps(_mm_sub_ps(hi, lo), f)), gain);
          _mm_storeu_ps(a + 2 * k, _mm_add_ps(_mm_loadu_ps(a + 2 * k), v));
        }
      } else {
        for (; k + 2 <= cnt; k += 2) {
          int32_t pa, pb;  // a frame and its successor, as two samples
          // A frame index can be odd, so the address may not be aligned for an int32_t; memcpy
          // allows that.
          std::memcpy(&pa, d + (p >> 32), sizeof pa);
          const float fa = Frac(p);
          p += step;
          std::memcpy(&pb, d + (p >> 32), sizeof pb);
          const float fb = Frac(p);
          p += step;
          const __m128i r = _mm_unpacklo_epi32(_mm_cvtsi32_si128(pa), _mm_cvtsi32_si128(pb));
          const __m128 x = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(r, r), 16));
          // Each mono sample is doubled so that left and right receive the same value.
          const __m128 lo = _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 2, 0, 0));
          const __m128 hi = _mm_shuffle_ps(x, x, _MM_SHUFFLE(3, 3, 1, 1));
          const __m128 f = _mm_setr_ps(fa, fa, fb, fb);
          const __m128 v = _mm_mul_ps(_mm_add_ps(lo, _mm_mul_ps(_mm_sub_ps(hi, lo), f)), gain);
          _mm_storeu_ps(a + 2 * k, _mm_add_ps(_mm_loadu_ps(a + 2 * k), v));
        }
      }
#endif
      // Finishes the odd frame the vector loops leave, or does all of them without SSE2; k and p
      // carry on from where those loops stopped.
      if (stereo) {
        for (; k < cnt; ++k) {
          const int16_t* s = d + 2 * (p >> 32);
          const float f = Frac(p);
          a[2 * k] += Lerp(s[0], s[2], f) * g;
          a[2 * k + 1] += Lerp(s[1], s[3], f) * g;
          p += step;
        }
      } else {
        for (; k < cnt; ++k) {
          const int16_t* s = d + (p >> 32);
          const float v = Lerp(s[0], s[1], Frac(p)) * g;
          a[2 * k] += v;
          a[2 * k + 1] += v;
          p += step;
        }
      }
      b.pos_ = p;
      done += cnt;
      continue;
    }
    // One frame past the last full pair.
    const uint64_t nextIdx = b.looping_ ? 0 : n - 1;
    // Blends the last frame towards its neighbour. At fraction 0.25, a last sample of 1000 and a
    // first sample of 200 give 800 when looping, so the seam has no jump; without looping it stays
    // 1000.
    const float f = Frac(b.pos_);
    for (int c = 0; c < 2; ++c) {
      const int ch = stereo ? c : 0;
      a[c] += Lerp(d[idx * b.channels_ + ch], d[nextIdx * b.channels_ + ch], f) * g;
    }
    b.pos_ += step;
    done += 1;
  }
  // A sound that ends exactly with this block is reported now, not on the next pass. Its position
  // is already rewound, so the next Play starts from the beginning.
  if (b.pos_ >= end && !b.looping_) {
    b.pos_ = 0;
    return false;
  }
  return true;
}

void Mixer::Prefetch(const SoundBuffer& b, int frames) {
  const uint64_t idx = b.pos_ >> 32;
  if (idx >= b.frames_) return;
  // Source frames this pass will read: the distance stepped, plus 2 for the partial frame and the
  // successor, cut off at the end of the data. The wrap of a looping voice is not followed.
  const uint64_t span = std::min<uint64_t>(b.frames_ - idx, ((b.step_ * static_cast<uint64_t>(frames)) >> 32) + 2);
  const char* p = reinterpret_cast<const char*>(b.data_.data() + idx * b.channels_);
  const char* e = p + span * static_cast<uint64_t>(b.channels_) * 2;
  for (; p < e; p += 64) __builtin_prefetch(p);
}

void Mixer::Mix(int16_t* out, int frames) {
  float acc[2 * kChunk];
  while (frames > 0) {
    const int n = std::min(frames, kChunk);
    std::fill(acc, acc + 2 * n, 0.0f);
    // i stays put when a voice ends, because the voice moved into its slot has not been mixed yet.
    for (size_t i = 0; i < voices.size();) {
      SoundBuffer* b = voices[i];
      // 256 voices are more streams than the hardware prefetcher follows:
      // fetch the next voice's samples while this one is mixed.
      if (i + 1 < voices.size()) Prefetch(*voices[i + 1], n);
      if (MixVoice(*b, acc, n)) {
        ++i;
      } else {
        b->active_ = false;
        voices[i] = voices.back();
        voices.pop_back();
      }
    }
    // Saturate, then round to the nearest sample value.
    for (int k = 0; k < 2 * n; ++k)
      out[k] = static_cast<int16_t>(std::lrint(std::clamp(acc[k], -32768.0f, 32767.0f)));
    out += 2 * n;
    frames -= n;
  }
}

// Volume is in hundredths of a decibel: 0 gives 1.0, -2000 (20 dB down) gives 0.1.
float VolumeToGain(int32_t volume) { return static_cast<float>(std::pow(10.0, volume / 2000.0)); }

SoundBufferPtr SoundBuffer::Create(const WaveFormat& format, uint32_t bytes, uint32_t caps, int32_t* error) {
  SoundBufferPtr b = Prepare(format, bytes, caps, error);
  if (!b) return nullptr;
  try {
    // Starts as silence, since every stored sample is signed with 0 in the middle, whatever the
    // bit depth of the source format.
    b->data_.assign(static_cast<size_t>(b->frames_) * b->channels_, 0);
  } catch (...) {
    if (error) *error = DSERR_OUTOFMEMORY;
    return nullptr;
  }
  return b;
}

// Validates the format and sets up everything except the samples. data_ is still empty on return,
// so the caller must fill it with frames_ * channels_ values before the buffer can be played.
SoundBufferPtr SoundBuffer::Prepare(const WaveFormat& format, uint32_t bytes, uint32_t caps, int32_t* error) {
  int32_t dummy = 0;
  int32_t& err = error ? *error : dummy;
  err = DS_OK;
  const uint32_t bits = format.BitsPerSample;
  if ((format.Channels != 1 && format.Channels != 2) || (bits != 8 && bits != 16 && bits != 24) ||
      format.SamplesPerSec < kMinDataRate || format.SamplesPerSec > kMaxDataRate) {
    err = DSERR_BADFORMAT;
    return nullptr;
  }
  const uint32_t frameBytes = format.Channels * bits / 8;
  // Leftover bytes make no frame: 100 bytes of 24-bit stereo, at 6 bytes a frame, give 16 frames,
  // while bytes_ stays 100.
  const uint32_t frames = bytes / frameBytes;
  if (frames == 0 || frames > kMaxFrames) {
    err = DSERR_INVALIDPARAM;
    return nullptr;
  }
  SoundBufferPtr b(new (std::nothrow) SoundBuffer);
  if (!b) {
    err = DSERR_OUTOFMEMORY;
    return nullptr;
  }
  b->format_ = format;
  b->caps_ = caps;
  b->bytes_ = bytes;
  b->frameBytes_ = frameBytes;
  b->frames_ = frames;
  b->channels_ = format.Channels;
  b->frequency_ = static_cast<int32_t>(format.SamplesPerSec);
  b->step_ = StepFor(b->frequency_);
  return b;
}

SoundBufferPtr SoundBuffer::FromSamples(uint32_t samplesPerSec, uint16_t channels, std::vector<int16_t>&& samples,
                                        uint32_t caps, int32_t* error) {
  int32_t dummy = 0;
  int32_t& err = error ? *error : dummy;
  WaveFormat f;
  f.FormatTag = 1;
  f.Channels = channels;
  f.SamplesPerSec = samplesPerSec;
  f.BitsPerSample = 16;
  f.BlockAlign = static_cast<uint16_t>(channels * 2);
  f.AvgBytesPerSec = samplesPerSec * f.BlockAlign;
  // Must come before the division below, which a channel count of 0 would break.
  if (channels != 1 && channels != 2) {
    err = DSERR_BADFORMAT;
    return nullptr;
  }
  const uint64_t frames = samples.size() / channels;
  // Buffer sizes and positions are 32-bit byte counts, so the sound must fit in one.
  if (frames * f.BlockAlign > 0xFFFFFFFFull) {
    err = DSERR_INVALIDPARAM;
    return nullptr;
  }
  // Checked as Create checks, then the samples moved in: never copied.
  SoundBufferPtr b = Prepare(f, static_cast<uint32_t>(frames * f.BlockAlign), caps, error);
  if (!b) return nullptr;
  // Drops a sample without a partner: 7 stereo samples become 3 frames, 6 samples. On the failure
  // paths above, the caller's vector is left untouched.
  samples.resize(static_cast<size_t>(frames) * channels);
  b->data_ = std::move(samples);
  return b;
}

SoundBuffer::~SoundBuffer() {
  Mixer& m = mixer();
  // Waits out a mix in progress, then unlists the buffer before its samples are freed, so the
  // audio thread cannot reach them afterwards.
  std::lock_guard<std::mutex> g(m.lock);
  m.Deactivate(this);
}

int32_t SoundBuffer::WriteBuffer(uint32_t start, const void* data, uint32_t size) {
  // Comparing size with the space left avoids the overflow that start + size could have.
  if (!data || start > bytes_ || size > bytes_ - start) return DSERR_INVALIDPARAM;
  const uint8_t* src = static_cast<const uint8_t*>(data);
  // Whole frames only; a ragged edge of the range is left as it was.
  const uint32_t first = (start + frameBytes_ - 1) / frameBytes_;
  const uint32_t last = std::min(frames_, (start + size) / frameBytes_);
  const uint32_t bytesPerSample = format_.BitsPerSample / 8;
  auto convert = [&] {
    for (uint32_t f = first; f < last; ++f) {
      const uint8_t* p = src + (static_cast<size_t>(f) * frameBytes_ - start);
      for (int c = 0; c < channels_; ++c, p += bytesPerSample) {
        int16_t v;
        switch (bytesPerSample) {
          // 8-bit data is unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
          // 32512.
          case 1: v = static_cast<int16_t>((p[0] - 128) * 256); break;
          case 2: v = static_cast<int16_t>(p[0] | (p[1] << 8)); break;
          default: v = static_cast<int16_t>(p[1] | (p[2] << 8)); break;  // 24-bit: top 16 bits
        }
        data_[static_cast<size_t>(f) * channels_ + c] = v;
      }
    }
  };
  // Only the UI thread starts voices, so a buffer that is not playing now
  // cannot start while we fill it; a playing one is filled under the lock.
  Mixer& m = mixer();
  std::unique_lock<std::mutex> g(m.lock);
  if (!active_) g.unlock();
  convert();
  return DS_OK;
}

int32_t SoundBuffer::Play(uint32_t flags) {
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  // Set even when the buffer already plays, so a second Play switches looping on or off without
  // restarting the sound.
  looping_ = (flags & DSBPLAY_LOOPING) != 0;
  m.Activate(this);
  return DS_OK;
}

int32_t SoundBuffer::Stop() {
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  m.Deactivate(this);
  return DS_OK;
}

int32_t SoundBuffer::SetCurrentPosition(uint32_t bytePos) {
  if (bytePos >= bytes_) return DSERR_INVALIDPARAM;
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  // Rounds down to a frame and clears the fraction. The clamp covers leftover bytes: with 10 bytes
  // and 4-byte frames, byte 9 would be frame 2, but the last is 1.
  pos_ = static_cast<uint64_t>(std::min(bytePos / frameBytes_, frames_ - 1)) << 32;
  return DS_OK;
}

uint32_t SoundBuffer::GetCurrentPosition() const {
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  // Counted in bytes of the source format, not of the 16-bit storage: frame 10 of 24-bit stereo
  // reads as 60.
  return static_cast<uint32_t>(pos_ >> 32) * frameBytes_;
}

uint32_t SoundBuffer::GetStatus() const {
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  if (!active_) return 0;
  return DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0);
}

int32_t SoundBuffer::SetVolume(int32_t volume) {
  if (!(caps_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  // Computed before taking the lock, so the audio thread does not wait for pow.
  const float gain = VolumeToGain(volume);
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  volume_ = volume;
  gain_ = gain;
  return DS_OK;
}

int32_t SoundBuffer::GetVolume() const {
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  return volume_;
}

int32_t SoundBuffer::SetFrequency(int32_t hz) {
  if (!(caps_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  // The special value is resolved before the range test, so it is not judged as a rate.
  if (hz == DSBFREQUENCY_ORIGINAL) hz = static_cast<int32_t>(format_.SamplesPerSec);
  else if (hz < DSBFREQUENCY_MIN || hz > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  frequency_ = hz;
  // The position is untouched: a playing voice goes on from the same place at the new speed from
  // its next mix.
  step_ = StepFor(hz);
  return DS_OK;
}

int32_t SoundBuffer::GetFrequency() const {
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  return frequency_;
}

std::unique_ptr<SoundDevice> SoundDevice::Create(std::string* reason, int32_t* error) {
  // Every failure reports through here; both out parameters are optional.
  auto fail = [&](int32_t code, const std::string& why) {
    if (reason) *reason = why;
    if (error) *error = code;
    return std::unique_ptr<SoundDevice>();
  };
  Mixer& m = mixer();
  {
    std::lock_guard<std::mutex> g(m.lock);
    if (m.device) return fail(DSERR_ALLOCATED, "the sound device is already open");
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(DSERR_NODRIVER, SDL_GetError());
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = kMixRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 512;  // about 12 ms: short enough for key sounds
  want.callback = AudioCallback;
  // No changes allowed: SDL converts when the hardware differs, so the
  // callback always gets the format the mixer writes.
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (dev == 0) {
    // Copied first, since shutting the subsystem down may change SDL's error text.
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(DSERR_NODRIVER, why);
  }
  std::unique_ptr<SoundDevice> d(new SoundDevice);
  d->id_ = dev;
  d->frames_ = have.samples;
  const char* name = SDL_GetCurrentAudioDriver();
  d->driver_ = name ? name : "";
  {
    std::lock_guard<std::mutex> g(m.lock);
    m.device = dev;
  }
  // SDL opens devices paused, so the callback starts only now, with the device fully recorded.
  SDL_PauseAudioDevice(dev, 0);
  if (error) *error = DS_OK;
  return d;
}

SoundDevice::~SoundDevice() {
  Mixer& m = mixer();
  // Closing waits for a running callback, which takes the mixer lock: close
  // without holding it.
  SDL_CloseAudioDevice(id_);
  // Balances the SDL_InitSubSystem in Create. Voices stay listed, so they go on from their
  // positions if a device is opened again.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  std::lock_guard<std::mutex> g(m.lock);
  m.device = 0;
}

// Runs the same mixing as the callback, so voices advance and end here as they would on a device.
void MixForTest(int16_t* out, int frames) {
  if (!out || frames <= 0) return;
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  m.Mix(out, frames);
}

int PlayingVoiceCount() {
  Mixer& m = mixer();
  std::lock_guard<std::mutex> g(m.lock);
  // A finished sound counts until a mix pass removes it.
  return static_cast<int>(m.voices.size());
}

}  // namespace kvt
