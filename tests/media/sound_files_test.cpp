// The WAV reader and CreateSndBuf, with files made here.
#include "media/sound_files.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/common/log.h"
#include "tests/media/sound_fixtures.h"
#include "tests/support/fixtures.h"

namespace kvt {
namespace {

using test::Chunk;
using test::FmtBody;
using test::Pcm16;
using test::Riff;

// Five stereo frames of 16 bits, 20 bytes in all. No two values are alike and the two sides of a
// frame differ in sign, so swapped channels or a read that starts at the wrong byte would show.
const std::vector<int16_t> kSamples = {1000, -1000, 2000, -2000, 3000, -3000, 4000, -4000, 5000, -5000};

// Reads the whole log, including what earlier loads wrote, so a search has to use a file name that
// no other test loads.
std::string LogText() { return test::ReadFile(DebugLogPath()); }

class SoundFiles : public ::testing::Test {
 protected:
  std::string dir = test::MakeTempDir("wav");
  std::string Put(const std::string& name, const std::string& bytes) { return test::WriteFile(dir + "/" + name, bytes); }
  // CreateSndBuf may change the path it is given, so it gets a variable of its own here. It also
  // fills desc and format, which keep the values of the latest load for the checks.
  SoundBufferPtr Load(const std::string& name) {
    std::string p = dir + "/" + name;
    return CreateSndBuf(p, desc, format);
  }
  SoundBufferDesc desc;
  WaveFormat format;
};

TEST_F(SoundFiles, ChunksAreFoundInAnyOrder) {
  const std::string fmt = Chunk("fmt ", FmtBody(2, 44100, 16));
  const std::string data = Chunk("data", Pcm16(kSamples));
  const std::string list = Chunk("LIST", "INFOISFT\x05\0\0\0kvt!\0");  // odd size: a pad byte follows
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"plain", Riff(fmt + data)},
      {"LIST of odd size first", Riff(list + fmt + data)},
      {"fact between", Riff(fmt + Chunk("fact", test::Le32(5)) + data)},
      {"data before fmt", Riff(data + fmt)},
      {"LIST, data, LIST, fmt", Riff(list + data + list + fmt)},
      {"18-byte format chunk", Riff(Chunk("fmt ", FmtBody(2, 44100, 16, 1, 0)) + data)},
      {"format chunk with extension bytes", Riff(Chunk("fmt ", FmtBody(2, 44100, 16, 1, 3)) + data)},
      {"odd unknown chunk", Riff(fmt + Chunk("junk", "abc") + data)},
      {"extensible tag", Riff(Chunk("fmt ", FmtBody(2, 44100, 16, 0xFFFE, 22)) + data)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("a.wav", c.file);
    auto b = Load("a.wav");
    ASSERT_TRUE(b);
    EXPECT_EQ(desc.BufferBytes, kSamples.size() * 2);
    EXPECT_EQ(desc.Flags, 0x181E0u);
    // Reported as 1, plain PCM, even for the file whose format chunk carries the tag 0xFFFE.
    EXPECT_EQ(format.FormatTag, 1);
    EXPECT_EQ(format.Channels, 2);
    EXPECT_EQ(format.SamplesPerSec, 44100u);
    EXPECT_EQ(format.BitsPerSample, 16);
    EXPECT_EQ(test::Hear(*b, 5), kSamples);
  }
}

TEST_F(SoundFiles, SizesPastTheEndAreCutToTheFile) {
  const std::string fmt = Chunk("fmt ", FmtBody(2, 44100, 16));
  // 44 bytes stand before the samples in a plain file: 12 of RIFF header, 8 + 16 of format chunk
  // and 8 of data chunk head. Cutting at 44 + 12 therefore leaves 12 bytes of sound. A bytes value
  // of 0 marks a file that must give no buffer.
  struct Case {
    const char* what;
    std::string file;
    uint32_t bytes;
  } cases[] = {
      {"data size far too big", Riff(fmt + Chunk("data", Pcm16(kSamples), 0x7FFFFFF0)), 20},
      {"data size of all ones", Riff(fmt + Chunk("data", Pcm16(kSamples), 0xFFFFFFFF)), 20},
      {"file cut inside the samples", Riff(fmt + Chunk("data", Pcm16(kSamples))).substr(0, 44 + 12), 12},
      {"odd byte count", Riff(fmt + Chunk("data", Pcm16(kSamples))).substr(0, 44 + 13), 13},
      {"LIST size past the end hides a data chunk", Riff(fmt + Chunk("LIST", "xxxx", 0x10000000) + Chunk("data", Pcm16(kSamples))), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("a.wav", c.file);
    auto b = Load("a.wav");
    // The LIST chunk claims 0x10000000 bytes, so the walk steps past the end of the file and does
    // not meet the data chunk behind it.
    if (c.bytes == 0) {
      EXPECT_FALSE(b);
      continue;
    }
    ASSERT_TRUE(b);
    // Never more than the file holds.
    EXPECT_EQ(desc.BufferBytes, c.bytes);
    EXPECT_EQ(b->BufferBytes(), c.bytes);
    auto heard = test::Hear(*b, 5);
    // Only whole frames sound. A stereo frame has 4 bytes and 2 samples, so 13 bytes give 13 / 4 *
    // 2 = 6 samples, the same as 12 bytes do, and the rest of the five frames is silence.
    const size_t n = c.bytes / 4 * 2;
    for (size_t i = 0; i < heard.size(); ++i) EXPECT_EQ(heard[i], i < n ? kSamples[i] : 0) << i;
  }
}

TEST_F(SoundFiles, FilesThatAreNotPlayableWavGiveNoBuffer) {
  const std::string fmt = Chunk("fmt ", FmtBody(2, 44100, 16));
  const std::string data = Chunk("data", Pcm16(kSamples));
  const std::string good = Riff(fmt + data);
  // The error tells two refusals apart: DSERR_INVALIDPARAM for the empty data chunk, whose format
  // is in order, and DSERR_BADFORMAT for the other files here.
  struct Case {
    const char* what;
    std::string file;
    int32_t error;  // why the buffer was refused
  } cases[] = {
      {"empty file", "", DSERR_BADFORMAT},
      {"RIFF only", "RIFF", DSERR_BADFORMAT},
      {"cut in the header", good.substr(0, 30), DSERR_BADFORMAT},
      {"cut after fmt", good.substr(0, 36), DSERR_BADFORMAT},
      {"not RIFF", "RIFX" + good.substr(4), DSERR_BADFORMAT},
      {"not WAVE", Riff(fmt + data, "AVI "), DSERR_BADFORMAT},
      {"format chunk of 14 bytes", Riff(Chunk("fmt ", FmtBody(2, 44100, 16).substr(0, 14)) + data), DSERR_BADFORMAT},
      {"no data chunk", Riff(fmt + Chunk("LIST", "abcd")), DSERR_BADFORMAT},
      {"no format chunk", Riff(data), DSERR_BADFORMAT},
      {"empty data chunk", Riff(fmt + Chunk("data", "")), DSERR_INVALIDPARAM},
      {"32-bit samples", Riff(Chunk("fmt ", FmtBody(2, 44100, 32)) + data), DSERR_BADFORMAT},
      {"MPEG tag over data that is no MPEG stream", Riff(Chunk("fmt ", FmtBody(2, 44100, 0, 85)) + data), DSERR_BADFORMAT},
      {"zero channels", Riff(Chunk("fmt ", FmtBody(0, 44100, 16)) + data), DSERR_BADFORMAT},
      {"zero rate", Riff(Chunk("fmt ", FmtBody(2, 0, 16)) + data), DSERR_BADFORMAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("bad.wav", c.file);
    EXPECT_FALSE(Load("bad.wav"));
    EXPECT_EQ(soundfiles.LastError, c.error);
    EXPECT_EQ(soundfiles.SoundFileNo, nullptr) << "the file is closed";
  }
}

TEST_F(SoundFiles, RandomBytesNeverCrash) {
  // The fixed seed gives the same 300 files on every run, so a failure can be repeated.
  std::mt19937 gen(4);
  const std::string head = Riff(Chunk("fmt ", FmtBody(2, 44100, 16)));
  for (int i = 0; i < 300; ++i) {
    std::string bytes(gen() % 200, '\0');
    for (char& ch : bytes) ch = static_cast<char>(gen());
    // Half start like a WAV file, so the chunk walk sees the noise.
    if (i % 2) bytes = head.substr(0, gen() % head.size()) + bytes;
    // Every third file gets a RIFF header whose size field is random. Where i is also odd, as with
    // 3, that header stands before a piece of a WAV file that may bring a RIFF header of its own.
    if (i % 3 == 0) bytes = "RIFF" + test::Le32(static_cast<uint32_t>(gen())) + "WAVE" + bytes;
    Put("noise.wav", bytes);
    auto b = Load("noise.wav");
    if (b) {
      // Noise may happen to form a playable file. The buffer must then claim no more bytes than
      // the file has, and hearing 16 frames makes the samples actually be read.
      EXPECT_LE(b->BufferBytes(), bytes.size());
      test::Hear(*b, 16);
    }
  }
}

TEST_F(SoundFiles, EveryDepthRateAndLayoutPlays) {
  const std::vector<int16_t> mono = {100, -200, 300, -400};
  // heard lists left and right in turn, and mono files sound the same on both sides. 8-bit samples
  // are unsigned around 0x80 and become (value - 128) * 256: 0x40 gives -64 * 256 = -16384 and
  // 0xFF gives 127 * 256 = 32512.
  struct Case {
    const char* what;
    std::string file;
    int rate;
    std::vector<int16_t> heard;  // the first frames at the file's own rate
  } cases[] = {
      {"8-bit mono", Riff(Chunk("fmt ", FmtBody(1, 44100, 8)) + Chunk("data", std::string("\x00\x40\x80\xC0\xFF", 5))), 44100,
       {-32768, -32768, -16384, -16384, 0, 0, 16384, 16384, 32512, 32512}},
      {"8-bit stereo", Riff(Chunk("fmt ", FmtBody(2, 44100, 8)) + Chunk("data", std::string("\x80\x81\x7F\x80", 4))), 44100,
       {0, 256, -256, 0}},
      {"16-bit mono", Riff(Chunk("fmt ", FmtBody(1, 44100, 16)) + Chunk("data", Pcm16(mono))), 44100,
       {100, 100, -200, -200, 300, 300, -400, -400}},
      {"24-bit stereo, converted", Riff(Chunk("fmt ", FmtBody(2, 44100, 24)) + Chunk("data", std::string("\x00\x10\x00\xFF\xFF\xFF\x00\x00\x80\xFF\xFF\x7F", 12))),
       44100, {16, -1, -32768, 32767}},
      {"11,025 Hz", Riff(Chunk("fmt ", FmtBody(1, 11025, 16)) + Chunk("data", Pcm16(mono))), 11025, {100, 100}},
      {"96,000 Hz", Riff(Chunk("fmt ", FmtBody(1, 96000, 16)) + Chunk("data", Pcm16(mono))), 96000, {100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("f.wav", c.file);
    auto b = Load("f.wav");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetFrequency(), c.rate);
    EXPECT_EQ(format.SamplesPerSec, static_cast<uint32_t>(c.rate));
    auto heard = test::Hear(*b, static_cast<int>(c.heard.size() / 2));
    // The 24-bit file keeps the upper two of its three little-endian bytes: 00 10 00 is 0x001000,
    // which becomes 0x0010 = 16, and 00 00 80 becomes 0x8000 = -32768.
    EXPECT_EQ(heard, c.heard);
  }
}

TEST_F(SoundFiles, MissingFilesFallBackToMp3ThenWav) {
  Put("only.wav", test::Wav16(kSamples));
  // Neither only.ogg nor only.mp3 exists, so the search ends at the wav file and p is rewritten to
  // match.
  std::string p = dir + "/only.ogg";
  auto b = CreateSndBuf(p, desc, format);
  ASSERT_TRUE(b);
  EXPECT_EQ(p, dir + "/only.wav") << "the caller's path names the file loaded";
  EXPECT_NE(LogText().find("CreateSndBuf:only.wav"), std::string::npos);

  // The mp3 sibling comes first, even when a wav one is there too.
  Put("both.mp3", "not really an mp3 but present");
  Put("both.wav", test::Wav16(kSamples));
  p = dir + "/both.ogg";
  // The mp3 is chosen because it is there, not for what it holds: this one is plain text, and
  // still the wav beside it is not taken. The result is ignored, as the path alone is under test.
  CreateSndBuf(p, desc, format);
  EXPECT_EQ(p, dir + "/both.mp3");

  p = dir + "/none.wav";
  EXPECT_FALSE(CreateSndBuf(p, desc, format));
  EXPECT_EQ(p, dir + "/none.wav") << "unchanged when nothing is found";
  EXPECT_NE(LogText().find("LoadWav:none.wav - ERROR"), std::string::npos);

  // Only a dot in the file name starts an extension: "kick" in a folder
  // named "v1.2" does not turn into "v1.mp3".
  const std::string sub = dir + "/v1.2";
  test::WriteFile(dir + "/v1.mp3", test::Wav16(kSamples));
  test::WriteFile(dir + "/v1.wav", test::Wav16(kSamples));
  // Neither the folder v1.2 nor kick exists, so the two files written above are all that a cut at
  // the wrong dot could find.
  p = sub + "/kick";
  EXPECT_FALSE(CreateSndBuf(p, desc, format));
  EXPECT_EQ(p, sub + "/kick");
  EXPECT_NE(LogText().find("LoadWav:kick - ERROR"), std::string::npos);
}

TEST_F(SoundFiles, TheShortFormKeepsTheCallersPath) {
  Put("k.wav", test::Wav16(kSamples));
  // The path is const here, so the caller does not learn that k.wav was loaded in place of k.ogg.
  const std::string p = dir + "/k.ogg";
  // Asks for volume control alone, yet the buffer comes with every control, which is why
  // SetFrequency succeeds below.
  auto b = CreateSndBuf(p, DSBCAPS_CTRLVOLUME);
  ASSERT_TRUE(b);
  // Every buffer from a file has the full set of controls.
  EXPECT_EQ(b->Caps(), 0x181E0u);
  EXPECT_EQ(b->SetFrequency(22050), DS_OK);
}

}  // namespace
}  // namespace kvt
