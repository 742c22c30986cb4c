// The mixer, checked sample for sample through the offline mix and once
// through SDL's disk audio driver.
#include "platform/sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "tests/support/fixtures.h"

namespace kvt {
namespace {

// Make passes both flags by default, because SetVolume and SetFrequency answer
// DSERR_CONTROLUNAVAIL on a buffer created without them.
constexpr uint32_t kCaps = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY;

// The last two fields are derived, so a format stays consistent with its inputs: stereo 16-bit
// gives 2 * 16 / 8 = 4 bytes a frame, and 176400 bytes a second at 44100. Nothing is checked here,
// which lets the table of bad formats build its rows with the same helper.
WaveFormat Pcm(int channels, int rate, int bits = 16) {
  WaveFormat f;
  f.FormatTag = 1;
  f.Channels = static_cast<uint16_t>(channels);
  f.SamplesPerSec = static_cast<uint32_t>(rate);
  f.BitsPerSample = static_cast<uint16_t>(bits);
  f.BlockAlign = static_cast<uint16_t>(channels * bits / 8);
  f.AvgBytesPerSec = f.SamplesPerSec * f.BlockAlign;
  return f;
}

// A buffer holding interleaved 16-bit samples.
SoundBufferPtr Make(const std::vector<int16_t>& s, int channels, int rate, uint32_t caps = kCaps) {
  const uint32_t bytes = static_cast<uint32_t>(s.size() * 2);
  SoundBufferPtr b = SoundBuffer::Create(Pcm(channels, rate), bytes, caps);
  // When Create refuses the format or size, the null pointer goes back to the caller and nothing
  // is written.
  if (b) b->WriteBuffer(0, s.data(), bytes);
  return b;
}

// A stereo signal with no zero sample and different left and right.
std::vector<int16_t> Signal(int frames, int amp = 20000) {
  std::vector<int16_t> s;
  // Left climbs from -amp in steps of 977 and wraps below amp: -20000, -19023 and so on. Right
  // stays between -7 and -(amp + 6), so it can't reach zero.
  for (int k = 0; k < frames; ++k) {
    s.push_back(static_cast<int16_t>(((k * 977) % (2 * amp)) - amp));
    s.push_back(static_cast<int16_t>(-(((k * 331) % amp) + 7)));
  }
  // Left can land exactly on zero. Zero means silence to these tests, so such a sample is moved to
  // 1.
  for (auto& v : s)
    if (v == 0) v = 1;
  return s;
}

std::vector<int16_t> Mix(int frames) {
  // The output starts as 12345 rather than 0, so a mixer that leaves samples unwritten, or adds to
  // what is there, fails the checks for silence.
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 12345);
  MixForTest(out.data(), frames);
  return out;
}

class MixerTest : public ::testing::Test {
 protected:
  // Voices are counted across the whole process, and one left playing would be summed into the
  // next test's output. The assertion stops the test body from running in that case.
  void SetUp() override { ASSERT_EQ(PlayingVoiceCount(), 0) << "a voice leaked from another test"; }
};

TEST_F(MixerTest, VolumeStepsInHundredthsOfADecibel) {
  const auto sig = Signal(300);
  struct Case {
    int32_t volume;
    double amplitude;
  } cases[] = {{0, 1.0},     {-1, 0.998849},   {-100, 0.891251}, {-600, 0.501187},
               {-2000, 0.1}, {-6000, 0.001}, {-10000, 0.0}};
  // The expected factor is 10^(volume / 2000): -600 gives 10^-0.3, about 0.501, and -2000 gives
  // 0.1. The lowest setting, -10000, is full silence rather than the tiny factor the formula would
  // give.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    auto b = Make(sig, 2, 44100);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
    EXPECT_EQ(b->GetVolume(), c.volume);
    b->Play(0);
    auto out = Mix(300);
    for (size_t i = 0; i < out.size(); ++i) {
      const double want = sig[i] * c.amplitude;
      // Both ends of the range must be exact: the samples unchanged at 0 and plain zeros at
      // -10000. Between them a scaled sample may differ by one step of rounding.
      if (c.volume == 0 || c.volume == -10000)
        ASSERT_EQ(out[i], static_cast<int16_t>(want)) << i;
      else
        ASSERT_NEAR(out[i], want, 1.0) << i;
    }
  }
}

TEST_F(MixerTest, OutOfRangeControlsAreRefusedAndTheOldValueKept) {
  auto b = Make(Signal(100), 2, 22050);
  ASSERT_TRUE(b);
  ASSERT_EQ(b->SetVolume(-1200), DS_OK);
  // The accepted range is -10000 to 0, so 1 and -10001 are the first values past each end.
  for (int32_t v : {1, 500, -10001, -20000}) {
    EXPECT_EQ(b->SetVolume(v), DSERR_INVALIDPARAM) << v;
    EXPECT_EQ(b->GetVolume(), -1200);
  }
  EXPECT_EQ(b->GetFrequency(), 22050);
  // The rows share one buffer and build on each other, so their order matters: 100001 is refused
  // and must leave the 100000 set by the row before. A frequency of 0 is no error but returns to
  // the rate the buffer was created with, here 22050.
  struct {
    int32_t hz;
    int32_t result;
    int32_t after;
  } freq[] = {{99, DSERR_INVALIDPARAM, 22050}, {100, DS_OK, 100},
              {100000, DS_OK, 100000},        {100001, DSERR_INVALIDPARAM, 100000},
              {-44100, DSERR_INVALIDPARAM, 100000}, {0, DS_OK, 22050}};
  for (const auto& c : freq) {
    EXPECT_EQ(b->SetFrequency(c.hz), c.result) << c.hz;
    EXPECT_EQ(b->GetFrequency(), c.after) << c.hz;
  }
  // A buffer made without the controls has none.
  auto plain = Make(Signal(10), 2, 44100, 0);
  EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->GetFrequency(), 44100);
}

TEST_F(MixerTest, PlaysOnceOrLooped) {
  const auto sig = Signal(10);
  auto b = Make(sig, 2, 44100);
  b->Play(0);
  EXPECT_EQ(b->GetStatus(), DSBSTATUS_PLAYING);
  // Ten frames of sound fill the first 20 samples, and the five frames after the end must be
  // written as silence.
  auto out = Mix(15);
  for (size_t i = 0; i < 20; ++i) ASSERT_EQ(out[i], sig[i]) << i;
  for (size_t i = 20; i < 30; ++i) ASSERT_EQ(out[i], 0) << i;
  // At its end a single play stops and goes back to the start.
  EXPECT_EQ(b->GetStatus(), 0u);
  EXPECT_EQ(b->GetCurrentPosition(), 0u);

  // Positions are in bytes, and a 16-bit stereo frame takes 4, so this starts at frame 7. Output
  // frame f is then source frame (7 + f) % 10, and after 35 frames the position is frame 2, byte
  // 8.
  b->SetCurrentPosition(7 * 4);
  b->Play(DSBPLAY_LOOPING);
  EXPECT_EQ(b->GetStatus(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  out = Mix(35);
  for (size_t f = 0; f < 35; ++f)
    for (size_t c = 0; c < 2; ++c) ASSERT_EQ(out[2 * f + c], sig[2 * ((7 + f) % 10) + c]) << f;
  EXPECT_EQ(b->GetStatus(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  EXPECT_EQ(b->GetCurrentPosition(), ((7 + 35) % 10) * 4u);
  b->Stop();
  EXPECT_EQ(b->GetStatus(), 0u);
}

TEST_F(MixerTest, StopKeepsThePositionAndPlayResumesThere) {
  const auto sig = Signal(50);
  auto b = Make(sig, 2, 44100);
  b->Play(0);
  auto first = Mix(12);
  b->Stop();
  EXPECT_EQ(b->GetCurrentPosition(), 12u * 4);
  auto gap = Mix(8);
  for (int16_t v : gap) ASSERT_EQ(v, 0);
  b->Play(0);
  // 12 frames before the stop and 38 after it make up the whole 50, so the joined pieces must
  // equal the signal with no frame lost or repeated. The status drops to 0 as the last frame is
  // mixed, with no further mix needed.
  auto rest = Mix(38);
  first.insert(first.end(), rest.begin(), rest.end());
  EXPECT_EQ(first, sig);
  EXPECT_EQ(b->GetStatus(), 0u);
}

TEST_F(MixerTest, FrequencyResamplesLive) {
  // A mono ramp keeps the expected values easy to read.
  std::vector<int16_t> ramp;
  for (int k = 0; k < 200; ++k) ramp.push_back(static_cast<int16_t>(100 * k - 9000));
  auto at = [&](double pos) {  // the ramp between frames, as linear interpolation gives it
    const int i = static_cast<int>(pos);
    const double f = pos - i;
    return ramp[static_cast<size_t>(i)] * (1 - f) + ramp[static_cast<size_t>(std::min(i + 1, 199))] * f;
  };
  // The step is how many source frames one output frame advances: the frequency, or the file's
  // rate when that is 0, divided by the 44100 Hz output rate. At step 0.5, output frame 3 reads
  // position 1.5, halfway between -8900 and -8800, so -8850.
  struct Case {
    const char* what;
    int fileRate;
    int32_t freq;
    double step;
  } cases[] = {{"double speed", 44100, 88200, 2.0},
               {"half speed", 44100, 22050, 0.5},
               {"22,050 Hz file at its own rate", 22050, 0, 0.5},
               {"11,025 Hz file", 11025, 0, 0.25},
               {"96,000 Hz file", 96000, 0, 96000.0 / 44100},
               {"odd rate", 44100, 30011, 30011.0 / 44100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto b = Make(ramp, 1, c.fileRate);
    ASSERT_EQ(b->SetFrequency(c.freq), DS_OK);
    b->Play(0);
    // Even the largest step, about 2.18, only reaches source frame 85 or so in 40 outputs, so the
    // end of the 200-frame ramp plays no part.
    const int frames = 40;
    auto out = Mix(frames);
    for (int k = 0; k < frames; ++k) {
      ASSERT_EQ(out[2 * k], out[2 * k + 1]) << "mono goes to both sides";
      ASSERT_NEAR(out[2 * k], at(k * c.step), 1.01) << k;
    }
    b->Stop();
  }

  // Stereo keeps its sides apart while resampled.
  std::vector<int16_t> stereo;
  for (int16_t v : ramp) {
    stereo.push_back(v);
    // Right is one and a half times left, so swapped or blended sides would show. The largest
    // value, 16350, still fits 16 bits.
    stereo.push_back(static_cast<int16_t>(3 * v / 2));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("stereo ") + c.what);
    auto b = Make(stereo, 2, c.fileRate);
    ASSERT_EQ(b->SetFrequency(c.freq), DS_OK);
    b->Play(0);
    const int frames = 41;
    auto out = Mix(frames);
    for (int k = 0; k < frames; ++k) {
      ASSERT_NEAR(out[2 * k], at(k * c.step), 1.01) << k;
      ASSERT_NEAR(out[2 * k + 1], 1.5 * at(k * c.step), 1.51) << k;
    }
    b->Stop();
  }

  // Changing the frequency of a playing buffer takes effect at once.
  auto b = Make(ramp, 1, 44100);
  b->Play(0);
  auto a = Mix(10);
  // The position carries over each change of step: the first ten outputs use frames 0 to 9, the
  // next ten use 10, 12 up to 28, and after the return to the buffer's own rate reading goes on at
  // 30.
  b->SetFrequency(88200);
  auto d = Mix(10);
  b->SetFrequency(0);
  auto e = Mix(10);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(a[2 * k], ramp[static_cast<size_t>(k)]);
    EXPECT_EQ(d[2 * k], ramp[static_cast<size_t>(10 + 2 * k)]);
    EXPECT_EQ(e[2 * k], ramp[static_cast<size_t>(30 + k)]);
  }
}

TEST_F(MixerTest, LoopedResamplingWrapsIntoTheStart) {
  std::vector<int16_t> s = {1000, 2000, 3000, 4000};
  auto b = Make(s, 1, 22050);
  b->Play(DSBPLAY_LOOPING);
  // The step is 0.5, so eight outputs make one turn of the loop. Output 7 sits at position 3.5,
  // between 4000 and the 1000 at the start, which gives 2500, and output 8 is back at frame 0.
  auto out = Mix(12);
  // Between the last frame and the first the loop interpolates across the seam.
  const double want[] = {1000, 1500, 2000, 2500, 3000, 3500, 4000, 2500, 1000, 1500, 2000, 2500};
  for (int k = 0; k < 12; ++k) EXPECT_NEAR(out[2 * k], want[k], 1.0) << k;
  b->Stop();
}

TEST_F(MixerTest, SumsSaturate) {
  // Each sum leaves the 16-bit range and must be held at its limit: 30000 + 30000 becomes 32767,
  // where plain wrapping would give -5536.
  auto loud = std::vector<int16_t>{30000, -30000, 20000, -20000, 32767, -32768};
  auto a = Make(loud, 2, 44100);
  auto b = Make(loud, 2, 44100);
  a->Play(0);
  b->Play(0);
  auto out = Mix(3);
  EXPECT_EQ(out, (std::vector<int16_t>{32767, -32768, 32767, -32768, 32767, -32768}));
}

TEST_F(MixerTest, OneVoicePerBuffer) {
  const auto sig = Signal(40);
  auto b = Make(sig, 2, 44100);
  b->Play(0);
  Mix(15);
  // Rewinding a playing buffer restarts it and cuts the earlier play: the
  // output is the sound from its start, never two plays summed.
  b->SetCurrentPosition(0);
  // Play on a buffer that is already playing adds no second voice, so calling it twice must leave
  // the count at one.
  b->Play(0);
  b->Play(0);
  EXPECT_EQ(PlayingVoiceCount(), 1);
  auto out = Mix(40);
  EXPECT_EQ(out, sig);
}

TEST_F(MixerTest, ConvertsEveryFormatTheReaderYields) {
  // 8-bit unsigned mono, 24-bit stereo: converted once when written.
  {
    const uint8_t u8[] = {0, 64, 128, 192, 255};
    auto b = SoundBuffer::Create(Pcm(1, 44100, 8), sizeof u8, kCaps);
    ASSERT_TRUE(b);
    b->WriteBuffer(0, u8, sizeof u8);
    b->Play(0);
    auto out = Mix(5);
    // Unsigned 8-bit samples are centred on 128 and scaled by 256: 64 becomes (64 - 128) * 256 =
    // -16384, and 255 becomes 127 * 256 = 32512, not 32767.
    const int16_t want[] = {-32768, -16384, 0, 16384, 32512};
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(out[2 * k], want[k]);
      EXPECT_EQ(out[2 * k + 1], want[k]);
    }
  }
  {
    // Each sample is three bytes, low byte first, and the conversion keeps the upper two: 0x11,
    // 0x34, 0x12 becomes 0x1234.
    const uint8_t s24[] = {0x11, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F};
    auto b = SoundBuffer::Create(Pcm(2, 44100, 24), sizeof s24, kCaps);
    ASSERT_TRUE(b);
    // The size is still counted in the format the caller gave, not in the converted 16-bit
    // samples, which would take 8 bytes.
    EXPECT_EQ(b->BufferBytes(), 12u);
    b->WriteBuffer(0, s24, sizeof s24);
    b->Play(0);
    EXPECT_EQ(Mix(2), (std::vector<int16_t>{0x1234, -1, -32768, 32767}));
  }
  // An unusable format and an unusable size give different errors. Three bytes fail on size
  // because one 16-bit stereo frame needs four.
  struct Bad {
    const char* what;
    WaveFormat f;
    uint32_t bytes;
    int32_t err;
  } bad[] = {{"32-bit", Pcm(2, 44100, 32), 64, DSERR_BADFORMAT},
             {"12-bit", Pcm(1, 44100, 12), 64, DSERR_BADFORMAT},
             {"no channels", Pcm(0, 44100), 64, DSERR_BADFORMAT},
             {"six channels", Pcm(6, 44100), 64, DSERR_BADFORMAT},
             {"0 Hz", Pcm(2, 0), 64, DSERR_BADFORMAT},
             {"all zero", WaveFormat{}, 64, DSERR_BADFORMAT},
             {"empty", Pcm(2, 44100), 0, DSERR_INVALIDPARAM},
             {"less than a frame", Pcm(2, 44100), 3, DSERR_INVALIDPARAM}};
  for (const Bad& c : bad) {
    int32_t err = 0;
    EXPECT_FALSE(SoundBuffer::Create(c.f, c.bytes, kCaps, &err)) << c.what;
    EXPECT_EQ(err, c.err) << c.what;
  }
  // Writes and positions outside the buffer are refused.
  auto b = Make(Signal(4), 2, 44100);
  // The buffer holds 4 frames, 16 bytes. Writing 16 bytes at offset 8 would end at 24, and
  // position 16 is already past the last byte. Position 15 is accepted but rounded down to the
  // start of its frame, byte 12.
  int16_t junk[8] = {};
  EXPECT_EQ(b->WriteBuffer(8, junk, 16), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetCurrentPosition(16), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetCurrentPosition(15), DS_OK);
  EXPECT_EQ(b->GetCurrentPosition(), 12u);
}

TEST_F(MixerTest, AReleasedBufferLeavesTheMix) {
  auto b = Make(Signal(100), 2, 44100);
  b->Play(DSBPLAY_LOOPING);
  EXPECT_EQ(PlayingVoiceCount(), 1);
  // A looping voice never ends by itself, so only the release can take it out of the mix.
  b.reset();
  EXPECT_EQ(PlayingVoiceCount(), 0);
  for (int16_t v : Mix(10)) EXPECT_EQ(v, 0);
}

// The device callback writes what the offline mix computes: the disk
// driver records it to a file.
TEST(SoundDevice, DiskDriverRecordsTheMix) {
  const std::string file = test::MakeTempDir("disk") + "/out.raw";
  // SDL reads these variables when audio is opened, so they have to be set before
  // SoundDevice::Create.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);

  const auto sig = Signal(3000);
  std::vector<int16_t> mono;
  for (int k = 0; k < 1000; ++k) mono.push_back(static_cast<int16_t>(8000 + 10 * k));
  auto a = Make(sig, 2, 44100);
  auto b = Make(mono, 1, 22050);
  a->SetVolume(-600);
  b->SetVolume(-300);
  // The offline mix of the same two voices is the reference.
  a->Play(0);
  b->Play(0);
  // 3000 frames finish both voices: the stereo one has 3000, and the mono one's 1000 frames last
  // 2000 at half rate. Both are then back at their start, so playing them again must give the same
  // samples.
  auto want = Mix(3000);
  ASSERT_EQ(PlayingVoiceCount(), 0);
  // Both voices are started before the device exists. With the device already open, a callback
  // could run between the two calls and shift one sound against the other.
  a->Play(0);
  b->Play(0);

  std::string reason;
  auto dev = SoundDevice::Create(&reason);
  if (!dev) {
    // The dummy driver is put back on this early way out too, because the environment is shared
    // with the tests that run later in the process.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    GTEST_SKIP() << "no disk audio driver in this SDL: " << reason;
  }
  EXPECT_EQ(dev->Driver(), "disk");
  EXPECT_GE(dev->Frames(), 256);
  EXPECT_LE(dev->Frames(), 512);
  // The deadline keeps a device that never calls back from hanging the test; the comparison below
  // then fails instead.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((a->GetStatus() || b->GetStatus()) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The status clears once the last frames are mixed, which can be before the driver has written
  // them to the file. The device is closed before the file is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  dev.reset();
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  std::ifstream in(file, std::ios::binary);
  std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> got(raw.size() / 2);
  // Samples are joined low byte first. The casts to uint8_t stop a low byte of 0x80 or more from
  // spreading its sign into the high byte.
  for (size_t i = 0; i < got.size(); ++i)
    got[i] = static_cast<int16_t>(static_cast<uint8_t>(raw[2 * i]) | (static_cast<uint8_t>(raw[2 * i + 1]) << 8));
  // The device may write silence before the first mix.
  size_t start = 0;
  while (start + 1 < got.size() && got[start] == 0 && got[start + 1] == 0) start += 2;
  // Skipping silence can't eat into the sound, whose first left sample is about -10024 + 5664 =
  // -4360. The length has to be checked before the copy below, which would otherwise run past the
  // end of got.
  ASSERT_GE(got.size(), start + want.size()) << "the recording is shorter than the sound";
  std::vector<int16_t> heard(got.begin() + static_cast<long>(start), got.begin() + static_cast<long>(start + want.size()));
  EXPECT_EQ(heard, want);
  for (size_t i = start + want.size(); i < got.size(); ++i) ASSERT_EQ(got[i], 0) << "after the sound";
  // And the reference is right: -6 dB and -3 dB of the two sounds, the
  // 22,050 Hz one stretched to twice its length.
  for (int k = 0; k < 3000; ++k) {
    double m = 0;
    if (k < 2000) {
      // Even outputs fall on a mono frame and odd ones halfway to the next. The last frame has no
      // successor, so output 1999 averages it with itself.
      const int i = k / 2;
      m = k % 2 ? (mono[static_cast<size_t>(i)] + mono[static_cast<size_t>(std::min(i + 1, 999))]) / 2.0 : mono[static_cast<size_t>(i)];
    }
    // Volume is in hundredths of a decibel, so -300 is a factor of 10^-0.15, about 0.708. The
    // scaled peaks together stay under 32767, so no clamping disturbs this sum, and the tolerance
    // of 2 allows a step of rounding for each voice.
    m *= std::pow(10.0, -300 / 2000.0);
    for (int c = 0; c < 2; ++c)
      ASSERT_NEAR(want[2 * k + c], sig[2 * k + c] * std::pow(10.0, -600 / 2000.0) + m, 2.0) << k;
  }
}

}  // namespace
}  // namespace kvt
