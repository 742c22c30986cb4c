#include "media/mp3.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

#include "engine/common/log.h"
#include "engine/common/numbers.h"
#include "platform/clock.h"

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

// An error of the decode that is not one of its logged steps: the number
// and description go to the log, then the held resources are released.
struct DecodeError {
  int32_t number;
  const char* description;
};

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

int32_t LoadCompressedWave(const std::string& path, SoundBufferPtr& buffer, SoundBufferDesc& desc,
                           WaveFormat& format) {
  int32_t result = MP3_FAILED;
  try {
    // The whole file in memory.
    std::vector<uint8_t> file;
    {
      std::FILE* f = std::fopen(path.c_str(), "rb");
      if (!f) {
        DebugLog("CreateFileに失敗");
        return result;
      }
      off_t size = -1;
      if (fseeko(f, 0, SEEK_END) == 0) size = ftello(f);
      if (size < 0 || fseeko(f, 0, SEEK_SET) != 0) {
        DebugLog("GetFileSizeに失敗");
        std::fclose(f);
        return result;
      }
      if (size <= 128) {
        DebugLog("ファイルサイズが小さすぎます");
        std::fclose(f);
        return result;
      }
      try {
        file.resize(static_cast<size_t>(size));
      } catch (const std::exception&) {
        DebugLog("元ファイルのGlobalAllocに失敗");
        std::fclose(f);
        return result;
      }
      const bool read = std::fread(file.data(), 1, file.size(), f) == file.size();
      std::fclose(f);
      if (!read) {
        DebugLog("ReadFileに失敗");
        return result;
      }
    }
    const size_t fileSize = file.size();
    const uint8_t* b = file.data();
    const bool riff = std::memcmp(b, "RIFF", 4) == 0;
    if (riff && std::memcmp(b + 8, "WAVE", 4) == 0) result = MP3_NOT_MPEG;

    // Where the MPEG stream lies in the file.
    size_t start = 0, size = fileSize;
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
      if (!searchData()) return result;
    } else if (riff && std::memcmp(b + 8, "WAVE", 4) == 0) {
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
      if (!searchData()) return result;
    } else if (riff) {
      if (!searchData()) return result;
    } else if (std::memcmp(b, "ID3", 3) == 0) {
      size_t skip = (static_cast<size_t>(b[6]) << 21) + (static_cast<size_t>(b[7]) << 14) +
                    (static_cast<size_t>(b[8]) << 7) + b[9] + 10;
      if (b[3] >= 4 && (b[5] & 0x10)) skip += 10;
      if (fileSize <= skip + 128) {
        DebugLog("ID3タグを考えるとファイルサイズが小さすぎます");
        return result;
      }
      start = skip;
      size = fileSize - skip;
    }

    DebugLog("> MP3 loading mode.");
    if (size < 4) return result;
    const uint8_t h0 = b[start], h1 = b[start + 1], h2 = b[start + 2], h3 = b[start + 3];
    if (h0 != 0xFF || (h1 & 0xF8) == 0) return MP3_NOT_MPEG;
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
    if (rate == 0) throw DecodeError{11, "Division by zero"};
    const int32_t frameLength = iround(144000.0 * kbps / rate);
    (void)frameLength;  // the converter finds the frames itself
    DebugLog("> Format: " + std::to_string(kbps) + "kbps " + std::to_string(rate) + "Hz " +
             (channels == 1 ? "Mono" : "Stereo"));
    // An ID3v1 trailer is not sound.
    if (size >= 128 && std::memcmp(b + start + size - 128, "TAG", 3) == 0) size -= 128;

    // The decoder is given the stream from its first frame header: it needs
    // the header to find the frame. The output is 16-bit PCM with the
    // stream's own rate and channels.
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
    std::vector<uint8_t> pcm;
    try {
      pcm.reserve(std::min(kMaxDecodedBytes, size * 12));
    } catch (const std::exception&) {
      DebugLog("先ファイルのGlobalAllocに失敗");
      return result;
    }
    if (mpg123_feed(dec.h, b + start, size) != MPG123_OK) {
      DebugLog("acmStreamConvertに失敗");
      return result;
    }
    uint8_t chunk[16384];
    for (;;) {
      size_t got = 0;
      const int r = mpg123_read(dec.h, chunk, sizeof chunk, &got);
      if (pcm.size() + got > kMaxDecodedBytes) {
        DebugLog("変換後サイズが異常です");
        return result;
      }
      pcm.insert(pcm.end(), chunk, chunk + got);
      if (r == MPG123_NEW_FORMAT || r == MPG123_OK) continue;
      if (r == MPG123_NEED_MORE || r == MPG123_DONE) break;
      DebugLog("acmStreamConvertに失敗");
      return result;
    }
    const uint32_t frameBytes = static_cast<uint32_t>(channels) * 2;
    pcm.resize(pcm.size() / frameBytes * frameBytes);
    if (pcm.empty()) {
      DebugLog("変換後サイズが異常です");
      return result;
    }
    DebugLog("> Decode complete in " + std::to_string(timeGetTime() - t0) + "ms");

    WaveFormat out;
    out.FormatTag = 1;
    out.Channels = static_cast<uint16_t>(channels);
    out.SamplesPerSec = static_cast<uint32_t>(rate);
    out.BitsPerSample = 16;
    out.BlockAlign = static_cast<uint16_t>(frameBytes);
    out.AvgBytesPerSec = out.SamplesPerSec * frameBytes;
    int32_t err = 0;
    SoundBufferPtr made = SoundBuffer::Create(out, static_cast<uint32_t>(pcm.size()), desc.Flags, &err);
    if (!made) throw DecodeError{err, "the sound buffer cannot be created"};
    made->WriteBuffer(0, pcm.data(), static_cast<uint32_t>(pcm.size()));
    buffer = made;
    format = out;
    desc.BufferBytes = static_cast<uint32_t>(pcm.size());
    return MP3_DECODED;
  } catch (const DecodeError& e) {
    DebugLog(std::to_string(e.number) + "\n" + e.description);
  } catch (const std::exception& e) {
    DebugLog(std::string("7\n") + e.what());
  }
  return result;
}

}  // namespace kvt
