#include "media/mp3.h"

#include <mpg123.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

#include "engine/common/log.h"
#include "engine/common/numbers.h"
#include "platform/clock.h"
#include "platform/file_io.h"

namespace kvt {

namespace {

constexpr int32_t kBitrates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};
constexpr int32_t kSampleRates[2][4] = {{44100, 48000, 32000, 0}, {22050, 24000, 16000, 0}};

// More decoded sound than this is taken for a broken stream (it is over
// 45 minutes of stereo).
constexpr size_t kMaxDecodedBytes = size_t{512} << 20;

Mp3Tables MakeTables() {
  Mp3Tables t{};
  std::memcpy(t.MpegBitrateTable, kBitrates, sizeof kBitrates);
  std::memcpy(t.MpegSampleRateTable, kSampleRates, sizeof kSampleRates);
  return t;
}

uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct Decoder {
  mpg123_handle* h = nullptr;
  ~Decoder() {
    if (h) {
      mpg123_close(h);
      mpg123_delete(h);
    }
  }
};

bool InitLibrary() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = mpg123_init() == MPG123_OK; });
  return ok;
}

}  // namespace

// The tables hold their values from the start; InitMpegTables writes them
// again as start-up asks.
Mp3Tables mp3tables = MakeTables();

void InitMpegTables() { mp3tables = MakeTables(); }

uint32_t MakeFourCC(const std::string& text) {
  uint32_t code = 0;
  for (size_t i = 0; i < 4 && i < text.size(); ++i)
    code |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * i);
  return code;
}

namespace {

// Where the MPEG stream lies in a file, from its first bytes (the head) and
// its size: MP3_DECODED when a stream is to be decoded from start on,
// otherwise the result to give (nothing there to decode). Writes the log
// lines of the container found.
int32_t LocateStream(const uint8_t* b, size_t fileSize, size_t& start, size_t& size) {
  start = 0;
  size = fileSize;
  const bool riff = std::memcmp(b, "RIFF", 4) == 0;
  const bool wave = riff && std::memcmp(b + 8, "WAVE", 4) == 0;
  // A RIFF WAVE without the stream is PCM for the caller to read.
  const int32_t notFound = wave ? MP3_NOT_MPEG : MP3_FAILED;
  auto searchData = [&] {
    for (size_t k = 4; k <= 120; ++k) {
      if (std::memcmp(b + k, "data", 4) != 0) continue;
      start = k + 8;
      const uint32_t stated = U32(b + k + 4);
      DebugLog("> data chunk found at " + std::to_string(k) + " datasize: " + std::to_string(stated));
      // A stated size past the end of the file is cut to what is there.
      size = std::min<size_t>(stated, fileSize - start);
      return true;
    }
    DebugLog("RIFFデータなのに先頭128バイト内にdataチャンクが見つかりませんでした");
    return false;
  };
  if (riff && std::memcmp(b + 8, "RMP3", 4) == 0) {
    DebugLog("> RIFF RMP3 Header detected.");
    if (!searchData()) return notFound;
  } else if (wave) {
    DebugLog("> RIFF WAVE Header detected.");
    const int tag = b[20] | (b[21] << 8);
    if (tag == 1) {
      DebugLog("> Format ID = 1 : LinerPCM file");
      return MP3_NOT_MPEG;
    }
    if (tag != 85) {
      DebugLog("> Format ID : unknown ID");
      return MP3_NOT_MPEG;
    }
    DebugLog("> Format ID = 85 : MPEG file");
    if (!searchData()) return notFound;
  } else if (riff) {
    if (!searchData()) return notFound;
  } else if (std::memcmp(b, "ID3", 3) == 0) {
    size_t skip = (static_cast<size_t>(b[6]) << 21) + (static_cast<size_t>(b[7]) << 14) +
                  (static_cast<size_t>(b[8]) << 7) + b[9] + 10;
    if (b[3] >= 4 && (b[5] & 0x10)) skip += 10;
    if (fileSize <= skip + 128) {
      DebugLog("ID3タグを考えるとファイルサイズが小さすぎます");
      return notFound;
    }
    start = skip;
    size = fileSize - skip;
  }
  return MP3_DECODED;
}

// A vector grown to n bytes more, or false when the memory cannot hold it.
bool TryReserve(std::vector<int16_t>& v, size_t n) {
  try {
    v.reserve(n);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Decodes the stream b[0, size) whose first frame header is at b: 16-bit
// PCM with the stream's own rate and channels into a new buffer.
int32_t DecodeStream(const uint8_t* b, size_t size, SoundBufferPtr& buffer, SoundBufferDesc& desc,
                     WaveFormat& format, int32_t result) {
  const uint8_t h1 = b[1], h2 = b[2], h3 = b[3];
  const int layerBits = (h1 >> 1) & 3;
  if (layerBits == 0) {
    DebugLog("無効なレイヤです");
    return result;
  }
  const int layer = 3 - layerBits;  // 0 Layer I, 1 Layer II, 2 Layer III
  const int version = (h1 & 0x08) ? 0 : 1;
  const int channels = (h3 >> 6) == 3 ? 1 : 2;
  const int32_t kbps = mp3tables.MpegBitrateTable[version][layer][h2 >> 4];
  const int32_t rate = mp3tables.MpegSampleRateTable[version][(h2 >> 2) & 3];
  if (rate == 0) {
    DebugLog("11\nDivision by zero");
    return result;
  }
  const int32_t frameLength = iround(144000.0 * kbps / rate);
  (void)frameLength;  // the converter finds the frames itself
  DebugLog("> Format: " + std::to_string(kbps) + "kbps " + std::to_string(rate) + "Hz " +
           (channels == 1 ? "Mono" : "Stereo"));
  // An ID3v1 trailer is not sound.
  if (size >= 128 && std::memcmp(b + size - 128, "TAG", 3) == 0) size -= 128;

  // The decoder is given the stream from its first frame header: it needs
  // the header to find the frame.
  Decoder dec;
  if (!InitLibrary() || !(dec.h = mpg123_new(nullptr, nullptr))) {
    DebugLog("acmFormatSuggest失敗: ACMが無い可能性があります");
    return result;
  }
  mpg123_param(dec.h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  if (mpg123_format_none(dec.h) != MPG123_OK ||
      mpg123_format(dec.h, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK ||
      mpg123_open_feed(dec.h) != MPG123_OK) {
    DebugLog("acmStreamOpen失敗: ACMに異常があります");
    return result;
  }
  const uint32_t t0 = timeGetTime();
  // Decoded straight into the samples the buffer takes over.
  std::vector<int16_t> pcm;
  if (!TryReserve(pcm, std::min(kMaxDecodedBytes, size * 12) / 2)) {
    DebugLog("先ファイルのGlobalAllocに失敗");
    return result;
  }
  if (mpg123_feed(dec.h, b, size) != MPG123_OK) {
    DebugLog("acmStreamConvertに失敗");
    return result;
  }
  int16_t chunk[8192];
  for (;;) {
    size_t got = 0;
    const int r = mpg123_read(dec.h, reinterpret_cast<unsigned char*>(chunk), sizeof chunk, &got);
    const size_t samples = got / 2;
    if ((pcm.size() + samples) * 2 > kMaxDecodedBytes) {
      DebugLog("変換後サイズが異常です");
      return result;
    }
    if (pcm.size() + samples > pcm.capacity() && !TryReserve(pcm, std::max(pcm.capacity() * 2, pcm.size() + samples))) {
      DebugLog("先ファイルのGlobalAllocに失敗");
      return result;
    }
    pcm.insert(pcm.end(), chunk, chunk + samples);
    if (r == MPG123_NEW_FORMAT || r == MPG123_OK) continue;
    if (r == MPG123_NEED_MORE || r == MPG123_DONE) break;
    DebugLog("acmStreamConvertに失敗");
    return result;
  }
  pcm.resize(pcm.size() / static_cast<size_t>(channels) * static_cast<size_t>(channels));
  if (pcm.empty()) {
    DebugLog("変換後サイズが異常です");
    return result;
  }
  DebugLog("> Decode complete in " + std::to_string(timeGetTime() - t0) + "ms");

  const uint32_t bytes = static_cast<uint32_t>(pcm.size() * 2);
  int32_t err = 0;
  SoundBufferPtr made =
      SoundBuffer::FromSamples(static_cast<uint32_t>(rate), static_cast<uint16_t>(channels), std::move(pcm), desc.Flags, &err);
  if (!made) {
    DebugLog(std::to_string(err) + "\nthe sound buffer cannot be created");
    return result;
  }
  buffer = made;
  format = made->Format();
  desc.BufferBytes = bytes;
  return MP3_DECODED;
}

}  // namespace

int32_t LoadCompressedWave(const std::string& path, SoundBufferPtr& buffer, SoundBufferDesc& desc,
                           WaveFormat& format) {
  // The head decides whether there is a stream at all, so that a PCM file
  // is not read whole for nothing.
  int fd = -1;
  uint64_t fileSize = 0;
  if (OpenRegularFile(path, fd, fileSize) != FileReadStatus::Ok) {
    DebugLog("CreateFileに失敗");
    return MP3_FAILED;
  }
  if (fileSize <= 128) {
    ::close(fd);
    DebugLog("ファイルサイズが小さすぎます");
    return MP3_FAILED;
  }
  uint8_t head[256] = {};
  const size_t headSize = static_cast<size_t>(std::min<uint64_t>(fileSize, sizeof head));
  const ssize_t got = ::pread(fd, head, headSize, 0);
  ::close(fd);
  if (got != static_cast<ssize_t>(headSize)) {
    DebugLog("ReadFileに失敗");
    return MP3_FAILED;
  }
  size_t start = 0, size = 0;
  const int32_t located = LocateStream(head, static_cast<size_t>(fileSize), start, size);
  if (located != MP3_DECODED) return located;
  const bool wave = std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
  const int32_t result = wave ? MP3_NOT_MPEG : MP3_FAILED;

  DebugLog("> MP3 loading mode.");
  if (size < 4) return result;
  // No frame header where the stream should start: nothing to decode.
  if (start + 2 <= headSize && (head[start] != 0xFF || (head[start + 1] & 0xF8) == 0)) return MP3_NOT_MPEG;

  std::string file;
  const FileReadStatus st = ReadRegularFile(path, file, kMaxDecodedBytes);
  if (st != FileReadStatus::Ok || file.size() < start + size) {
    DebugLog(st == FileReadStatus::TooLarge ? "元ファイルのGlobalAllocに失敗" : "ReadFileに失敗");
    return result;
  }
  const uint8_t* b = reinterpret_cast<const uint8_t*>(file.data()) + start;
  if (b[0] != 0xFF || (b[1] & 0xF8) == 0) return MP3_NOT_MPEG;
  return DecodeStream(b, size, buffer, desc, format, result);
}

}  // namespace kvt
