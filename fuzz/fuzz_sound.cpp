// Fuzz target: any bytes as a sound file, loaded as the chart sounds are
// (MPEG decoder first, then the WAV reader) and mixed for a moment.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/common/log.h"
#include "media/mp3.h"
#include "media/sound_files.h"
#include "platform/sound.h"

namespace {
std::string& FilePath() {
  static std::string p = "/tmp/kvt_fuzz_sound_" + std::to_string(::getpid()) + ".wav";
  return p;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kvt::SetDebugLogPath("/dev/null");
  kvt::InitMpegTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kvt;
  if (std::FILE* f = std::fopen(FilePath().c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  std::string path = FilePath();
  SoundBufferDesc desc;
  WaveFormat format;
  SoundBufferPtr b = CreateSndBuf(path, desc, format);
  if (b) {
    b->SetFrequency(size % 2 ? 100000 : 0);
    b->Play(size % 3 ? DSBPLAY_LOOPING : 0);
    int16_t out[2 * 256];
    MixForTest(out, 256);
    b->Stop();
  }
  // Removed after every run, so that no run leaves its file behind.
  ::unlink(path.c_str());
  return 0;
}
