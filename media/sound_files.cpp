#include "media/sound_files.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "engine/common/helpers.h"
#include "engine/common/log.h"
#include "media/mp3.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace kvt {

SoundFileState soundfiles;

namespace {

uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void CloseSoundFile() {
  if (soundfiles.SoundFileNo) std::fclose(soundfiles.SoundFileNo);
  soundfiles.SoundFileNo = nullptr;
}

// Bytes of a buffer's samples read from the file at a time.
constexpr uint32_t kSamplePiece = 1u << 20;

bool ReadAt(std::FILE* f, uint64_t offset, void* out, size_t n) {
  if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  return std::fread(out, 1, n, f) == n;
}


}  // namespace

uint64_t HeldSampleBytes(const WaveFormat& format, uint32_t fileBytes) {
  const uint64_t frameBytes = static_cast<uint64_t>(format.Channels) * (format.BitsPerSample / 8);
  if (frameBytes == 0) return 0;
  return fileBytes / frameBytes * format.Channels * 2;
}

WaveFormat ReadWaveHeader(const std::string& path) {
  CloseSoundFile();
  soundfiles.SoundDataSize = 0;
  int fd = -1;
  uint64_t regularSize = 0;
  if (OpenRegularFile(path, fd, regularSize) != FileReadStatus::Ok) return WaveFormat{};
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    ::close(fd);
    return WaveFormat{};
  }
  soundfiles.SoundFileNo = f;
  auto notRecognised = [] {
    CloseSoundFile();
    return WaveFormat{};
  };
  if (fseeko(f, 0, SEEK_END) != 0) return notRecognised();
  const off_t endPos = ftello(f);
  if (endPos < 12) return notRecognised();
  const uint64_t fileSize = static_cast<uint64_t>(endPos);
  uint8_t head[12];
  if (!ReadAt(f, 0, head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0)
    return notRecognised();

  // Walk the chunks: "fmt " and "data" may come in either order with any
  // chunks (LIST, fact, ...) around them. A size that runs past the end of
  // the file is cut to what the file holds.
  WaveFormat fmt;
  bool haveFmt = false, haveData = false;
  uint64_t dataOffset = 0, dataSize = 0;
  uint64_t off = 12;
  while (off + 8 <= fileSize && !(haveFmt && haveData)) {
    uint8_t ch[8];
    if (!ReadAt(f, off, ch, sizeof ch)) break;
    const uint64_t body = off + 8;
    const uint64_t size = std::min<uint64_t>(U32(ch + 4), fileSize - body);
    if (std::memcmp(ch, "fmt ", 4) == 0 && !haveFmt) {
      uint8_t b[16];
      if (size < 16 || !ReadAt(f, body, b, sizeof b)) return notRecognised();
      fmt.FormatTag = U16(b);
      fmt.Channels = U16(b + 2);
      fmt.SamplesPerSec = U32(b + 4);
      fmt.AvgBytesPerSec = U32(b + 8);
      fmt.BlockAlign = U16(b + 12);
      fmt.BitsPerSample = U16(b + 14);
      haveFmt = true;
    } else if (std::memcmp(ch, "data", 4) == 0 && !haveData) {
      dataOffset = body;
      dataSize = size;
      haveData = true;
    }
    off = body + size + (size & 1);  // odd chunks carry a pad byte
  }
  if (!haveFmt || !haveData || dataSize > 0x7FFFFFFFu) return notRecognised();
  if (fseeko(f, static_cast<off_t>(dataOffset), SEEK_SET) != 0) return notRecognised();
  soundfiles.SoundDataSize = static_cast<int32_t>(dataSize);
  return fmt;
}

SoundBufferPtr CreateSndBuf(std::string& path, SoundBufferDesc& desc, WaveFormat& format, uint64_t maxSampleBytes) {
  SoundBufferPtr result;
  soundfiles.LastError = 0;
  soundfiles.LastReason.clear();
  // Chart sound names are matched to the folder without regard to case or
  // the separator they were written with.
  std::string found = ResolvePath(path);
  if (!FileExists(found)) {
    // Only a "." of the file name starts an extension; a name without one
    // has no siblings to try.
    std::string norm = path;
    std::replace(norm.begin(), norm.end(), '\\', '/');
    const std::string name = GetFileName(norm);
    const size_t dot = name.rfind('.');
    found.clear();
    if (dot != std::string::npos) {
      const std::string base = norm.substr(0, norm.size() - name.size() + dot + 1);
      for (const char* ext : {"mp3", "wav"}) {
        std::string candidate = ResolvePath(base + ext);
        if (FileExists(candidate)) {
          found = candidate;
          break;
        }
      }
    }
    if (found.empty()) {
      soundfiles.LastReason = "missing";
      DebugLog("LoadWav:" + name + " - ERROR");
      return nullptr;
    }
  }
  path = found;
  DebugLog("CreateSndBuf:" + GetFileName(path));

  format = ReadWaveHeader(path);
  const bool isWave = soundfiles.SoundFileNo != nullptr;
  format.FormatTag = 1;
  desc.BufferBytes = static_cast<uint32_t>(std::max<int32_t>(soundfiles.SoundDataSize, 0));
  desc.Flags = SNDBUF_FLAGS;

  SoundBufferPtr decoded;
  if (LoadCompressedWave(path, decoded, desc, format) == MP3_DECODED && decoded) {
    CloseSoundFile();
    if (HeldSampleBytes(decoded->Format(), decoded->BufferBytes()) > maxSampleBytes) {
      soundfiles.LastError = DSERR_OUTOFMEMORY;
      soundfiles.LastReason = "size (over the budget of the chart's sounds)";
      return nullptr;
    }
    DebugLog(std::to_string(format.SamplesPerSec) + "Hz " + std::to_string(format.BitsPerSample) + "bits " +
             std::to_string(format.Channels) + "ch " + std::to_string(format.BitsPerSample) + "bps " +
             std::to_string(format.AvgBytesPerSec) + "byte/sec " + std::to_string(format.ExtraSize) + "bytes");
    return decoded;
  }
  if (!isWave) {
    soundfiles.LastReason = "format (neither a WAV file nor an MPEG stream)";
  } else if (HeldSampleBytes(format, desc.BufferBytes) > maxSampleBytes) {
    // Refused before the samples are allocated.
    CloseSoundFile();
    soundfiles.LastError = DSERR_OUTOFMEMORY;
    soundfiles.LastReason = "size (over the budget of the chart's sounds)";
    return nullptr;
  }

  int32_t err = 0;
  result = SoundBuffer::Create(format, desc.BufferBytes, desc.Flags, &err);
  if (!result) {
    soundfiles.LastError = err;
    if (soundfiles.LastReason.empty())
      soundfiles.LastReason = err == DSERR_OUTOFMEMORY ? "size (out of memory)"
                              : err == DSERR_BADFORMAT ? "format (not a PCM format the mixer plays)"
                                                       : "truncated (no whole sample)";
    CloseSoundFile();
    return nullptr;
  }
  // The header walk cut the size to the file, so this never asks for more
  // than the file holds; a short read leaves the rest silent. The samples
  // go into the buffer a piece at a time: they are held once, converted.
  const uint32_t frameBytes = std::max<uint32_t>(1, static_cast<uint32_t>(format.Channels) * format.BitsPerSample / 8);
  std::vector<uint8_t> piece(static_cast<size_t>(std::max<uint32_t>(1, kSamplePiece / frameBytes)) * frameBytes);
  uint32_t at = 0;
  while (soundfiles.SoundFileNo && at < desc.BufferBytes) {
    const size_t want = std::min<size_t>(piece.size(), desc.BufferBytes - at);
    const size_t got = std::fread(piece.data(), 1, want, soundfiles.SoundFileNo);
    if (got == 0) break;
    result->WriteBuffer(at, piece.data(), static_cast<uint32_t>(got));
    at += static_cast<uint32_t>(got);
    if (got < want) break;
  }
  CloseSoundFile();
  result->SetCurrentPosition(0);
  return result;
}

SoundBufferPtr CreateSndBuf(const std::string& path, uint32_t capsFlags) {
  std::string p = path;
  SoundBufferDesc desc;
  desc.Flags = capsFlags;
  WaveFormat format;
  return CreateSndBuf(p, desc, format);
}

}  // namespace kvt
