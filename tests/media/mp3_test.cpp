// MPEG audio decoding, with streams made frame by frame in the test.
#include "media/mp3.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/common/app_path.h"
#include "engine/common/log.h"
#include "media/sound_device.h"
#include "media/sound_files.h"
#include "tests/media/sound_fixtures.h"
#include "tests/support/fixtures.h"

namespace kvt {
namespace {

using test::Chunk;
using test::FmtBody;
using test::Le32;
using test::Riff;

// An ID3v2 tag of `body` bytes (sizes are 7 bits a byte).
std::string Id3v2(size_t body, int major = 3, int flags = 0) {
  std::string t = "ID3";
  t += static_cast<char>(major);
  t += '\0';
  t += static_cast<char>(flags);
  // Highest 7 bits first, with the top bit of each byte clear. A body of 300 bytes is written as
  // 0, 0, 2, 44, since 2 * 128 + 44 = 300.
  for (int shift : {21, 14, 7, 0}) t += static_cast<char>((body >> shift) & 0x7F);
  // Flag 0x10 announces a footer of 10 bytes that the size field does not include. With a body of
  // 50 the audio therefore starts at 10 + 50 + 10 = 70.
  return t + std::string(body, 'T') + (flags & 0x10 ? "3DI" + std::string(7, '\0') : "");
}

// The old tag has a fixed length of 128 bytes, 3 for the mark and 125 for the rest, and stands at
// the end of a file.
std::string Id3v1() { return "TAG" + std::string(125, 'x'); }

class Mp3 : public ::testing::Test {
 protected:
  // The bit rate and sample rate tables must be filled before a frame header can be read.
  void SetUp() override { InitMpegTables(); }
  std::string dir = test::MakeTempDir("mp3");
  // The debug log is shared with other tests, so its length is noted and Log() returns only what
  // was added since.
  size_t logStart = test::ReadFile(DebugLogPath()).size();
  std::string Log() const { return test::ReadFile(DebugLogPath()).substr(logStart); }
  // Writes the bytes to a file and loads it with an empty buffer, description and format, so
  // nothing from an earlier case can pass for a result. The log mark moves too, and Log() then
  // covers this load alone.
  int32_t Decode(const std::string& bytes) {
    logStart = test::ReadFile(DebugLogPath()).size();
    const std::string p = test::WriteFile(dir + "/x.mp3", bytes);
    buffer.reset();
    desc = SoundBufferDesc{};
    desc.Flags = 0x181E0;
    format = WaveFormat{};
    return LoadCompressedWave(p, buffer, desc, format);
  }
  SoundBufferPtr buffer;
  SoundBufferDesc desc;
  WaveFormat format;
};

TEST_F(Mp3, StreamsInEveryWrappingDecode) {
  const std::string l3 = test::SilentLayer3(20);
  // 20 frames of 1152 samples, 2 bytes each in mono: 46080 bytes. The wrappings around the same
  // stream must not change this number.
  const uint32_t l3Bytes = 20 * 1152 * 2;
  // The log lines below follow from these sizes. A 128 kbps frame at 44100 Hz takes 144 * 128000 /
  // 44100 = 417 bytes, so 20 frames make 8340. The data starts at 50: 12 bytes of RIFF header, 8
  // of chunk header and 30 of format body.
  const std::string wave85 = Chunk("fmt ", FmtBody(1, 44100, 0, 85, 12)) + Chunk("data", l3);
  struct Case {
    const char* what;
    std::string file;
    uint32_t bytes;
    std::vector<const char*> lines;
  } cases[] = {
      {"bare Layer III", l3, l3Bytes, {"> MP3 loading mode.", "> Format: 128kbps 44100Hz Mono", "> Decode complete in"}},
      {"ID3v2 tag and ID3v1 trailer", Id3v2(300) + l3 + Id3v1(), l3Bytes, {"> Format: 128kbps 44100Hz Mono"}},
      {"ID3v2.4 with a footer", Id3v2(50, 4, 0x10) + l3, l3Bytes, {"> Format: 128kbps 44100Hz Mono"}},
      {"RIFF RMP3", Riff(Chunk("data", l3), "RMP3"), l3Bytes,
       {"> RIFF RMP3 Header detected.", "> data chunk found at 12 datasize: 8340"}},
      {"RIFF WAVE with tag 85", Riff(wave85), l3Bytes,
       {"> RIFF WAVE Header detected.", "> Format ID = 85 : MPEG file", "> data chunk found at 50 datasize: 8340"}},
      {"data size past the end", Riff(Chunk("data", l3, 0x7FFFFFFF), "RMP3"), l3Bytes, {"datasize: 2147483647"}},
      {"stereo", test::SilentLayer3(4, true), 4 * 1152 * 4, {"> Format: 128kbps 44100Hz Stereo"}},
      {"Layer I", test::ToneLayer1(10), 10 * 384 * 2, {"> Format: 128kbps 44100Hz Mono"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Decode(c.file), MP3_DECODED);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(desc.BufferBytes, c.bytes);
    EXPECT_EQ(buffer->BufferBytes(), c.bytes);
    EXPECT_EQ(format.FormatTag, 1);
    EXPECT_EQ(format.BitsPerSample, 16);
    EXPECT_EQ(format.SamplesPerSec, 44100u);
    // One second of sound: 88200 bytes in mono, where a block is 2 bytes, and 176400 in stereo,
    // where it is 4.
    EXPECT_EQ(format.AvgBytesPerSec, 44100u * format.BlockAlign);
    const std::string log = Log();
    for (const char* line : c.lines) EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  // The Layer I stream is heard, the Layer III one is silence.
  Decode(test::ToneLayer1(10));
  int loud = 0;
  for (int16_t v : test::Hear(*buffer, 3840)) loud += v > 1000 || v < -1000;
  EXPECT_GT(loud, 1000);
}

// Two kinds of refusal are kept apart. MP3_NOT_MPEG means the content is something else, such as
// PCM or a file that does not start with a frame; MP3_FAILED means it looked like MPEG but could
// not be decoded. The log line pins down which check stopped the load.
TEST_F(Mp3, FilesThatAreNotMpegGoBackToTheWavReader) {
  std::string pcm = test::Wav16(std::vector<int16_t>(200, 7));
  std::string l3 = test::SilentLayer3(3);
  std::string badLayer = l3;
  badLayer[1] = static_cast<char>(0xF9);  // layer bits 0
  std::string badRate = l3;
  // 0x9C keeps bit rate index 9 and sets both sampling-frequency bits, so only the sample rate is
  // invalid.
  badRate[2] = static_cast<char>(0x9C);  // sampling-frequency index 3
  struct Case {
    const char* what;
    std::string file;
    int32_t result;
    const char* line;
  } cases[] = {
      {"PCM WAV", pcm, MP3_NOT_MPEG, "> Format ID = 1 : LinerPCM file"},
      {"WAV of another tag", Riff(Chunk("fmt ", FmtBody(2, 44100, 16, 3)) + Chunk("data", std::string(400, 'x'))), MP3_NOT_MPEG,
       "> Format ID : unknown ID"},
      {"leading garbage", "garbage" + l3, MP3_NOT_MPEG, "> MP3 loading mode."},
      {"invalid layer", badLayer, MP3_FAILED, "無効なレイヤです"},
      {"sampling-frequency index 3", badRate, MP3_FAILED, "Division by zero"},
      {"128 bytes", l3.substr(0, 128), MP3_FAILED, "ファイルサイズが小さすぎます"},
      {"RMP3 with its data chunk past byte 120", Riff(Chunk("LIST", std::string(120, 'x')) + Chunk("data", l3), "RMP3"),
       MP3_FAILED, "RIFFデータなのに先頭128バイト内にdataチャンクが見つかりませんでした"},
      {"ID3 tag longer than the file", Id3v2(0).substr(0, 6) + std::string("\x7F\x7F\x7F\x7F", 4) + l3, MP3_FAILED,
       "ID3タグを考えるとファイルサイズが小さすぎます"},
      {"a header and no frames", std::string("\xFF\xFB\x90\xC0", 4) + std::string(200, '\x55'), MP3_FAILED,
       "変換後サイズが異常です"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Decode(c.file), c.result);
    // The buffer must stay empty after either refusal, so a caller can tell from the pointer alone
    // that there is no sound.
    EXPECT_FALSE(buffer);
    EXPECT_NE(Log().find(c.line), std::string::npos) << Log();
  }
  EXPECT_EQ(Decode("x"), MP3_FAILED);
  std::remove((dir + "/x.mp3").c_str());
  SoundBufferDesc d;
  WaveFormat f;
  // Called directly, because Decode would write the file again before loading it.
  EXPECT_EQ(LoadCompressedWave(dir + "/x.mp3", buffer, d, f), MP3_FAILED);
  EXPECT_NE(Log().find("CreateFileに失敗"), std::string::npos);
}

TEST_F(Mp3, RandomFramesNeverCrash) {
  // A fixed seed gives the same 150 files on each run, so a failure can be repeated.
  std::mt19937 gen(11);
  for (int i = 0; i < 150; ++i) {
    std::string bytes = test::SilentLayer3(1 + static_cast<int>(gen() % 4), gen() % 2);
    // The first 4 bytes, the header of the first frame, are left intact so that the damage reaches
    // the decoder proper. Headers of later frames may be hit.
    for (size_t k = 4; k < bytes.size(); ++k)
      if (gen() % 3 == 0) bytes[k] = static_cast<char>(gen());
    if (i % 5 == 0) bytes = Id3v2(gen() % 64) + bytes + (i % 2 ? Id3v1() : "");
    // The chunk claims a random size, which can be far from the real one. When i is a multiple of
    // 35 the tagged stream from the line above ends up inside the RIFF file.
    if (i % 7 == 0) bytes = Riff(Chunk("data", bytes, gen()), "RMP3");
    const int32_t r = Decode(bytes);
    // Damaged input may end in any of the three results; what matters is that the load returns. A
    // buffer that was made is also played a little, to exercise its contents.
    EXPECT_TRUE(r == MP3_DECODED || r == MP3_FAILED || r == MP3_NOT_MPEG) << r;
    if (buffer) test::Hear(*buffer, 64);
  }
}

// The first index is 0 for MPEG-1 and 1 for MPEG-2, the second counts layers from Layer I, and the
// last is the index from the frame header. Bit rate index 9 in Layer III is thus 128 kbps in
// MPEG-1 but 80 in MPEG-2. Reserved indexes hold 0.
TEST_F(Mp3, TheTablesAndFourCharacterCodes) {
  EXPECT_EQ(mp3tables.MpegBitrateTable[0][2][9], 128);
  EXPECT_EQ(mp3tables.MpegBitrateTable[1][2][9], 80);
  EXPECT_EQ(mp3tables.MpegBitrateTable[0][0][14], 448);
  EXPECT_EQ(mp3tables.MpegBitrateTable[1][1][15], 0);
  EXPECT_EQ(mp3tables.MpegSampleRateTable[1][1], 24000);
  EXPECT_EQ(mp3tables.MpegSampleRateTable[0][3], 0);
  // The first character goes in the lowest byte, as a little-endian read of the file gives it: "W"
  // is the 0x57 at the end.
  EXPECT_EQ(MakeFourCC("WAVE"), 0x45564157u);
  EXPECT_EQ(MakeFourCC("MEM "), 0x204D454Du);
}

TEST_F(Mp3, CreateSndBufDecodesTheMp3Sibling) {
  test::WriteFile(dir + "/a.mp3", test::ToneLayer1(4));
  std::string p = dir + "/a.wav";
  SoundBufferDesc d;
  WaveFormat f;
  auto b = CreateSndBuf(p, d, f);
  ASSERT_TRUE(b);
  // Only a.mp3 exists, so the path, passed by reference, comes back naming the file that was
  // really loaded.
  EXPECT_EQ(p, dir + "/a.mp3");
  EXPECT_EQ(d.BufferBytes, 4u * 384 * 2);
  EXPECT_EQ(b->Caps(), 0x181E0u);
  EXPECT_NE(Log().find("44100Hz 16bits 1ch 16bps 88200byte/sec 0bytes"), std::string::npos);
  // The WAV reader's file is not left open by a decoded load.
  EXPECT_EQ(soundfiles.SoundFileNo, nullptr);
}

TEST_F(Mp3, ASystemSoundMayBeAnMp3) {
  // InitDS looks for the system sounds below AppPath, a global, so it is pointed at the test
  // directory and put back at the end.
  const std::string saved = AppPath;
  AppPath = dir;
  test::WriteFile(dir + "/_kvtfiles/wav/fade.mp3", test::ToneLayer1(4));
  InitDS(0);
  ASSERT_TRUE(sounddevice.DSObject);
  ASSERT_TRUE(sounddevice.SystemSound[4]);
  EXPECT_EQ(sounddevice.SystemSound[4]->BufferBytes(), 4u * 384 * 2);
  // No file was written for this slot. A missing sound leaves it empty and does not keep the
  // others from loading.
  EXPECT_FALSE(sounddevice.SystemSound[3]);
  TermDS();
  // The table is global, so the decoded sound is dropped here and cannot carry over into a later
  // test.
  for (auto& s : sounddevice.SystemSound) s.reset();
  AppPath = saved;
}

}  // namespace
}  // namespace kvt
