// Fuzz target: any bytes as a title, romanized with the default dictionary;
// the first byte picks whether kanji readings are used. The result must
// hold printable ASCII only.
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/common/app_path.h"
#include "engine/common/log.h"
#include "engine/romanizer.h"
#include "platform/kanji_reading.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kvt;
  SetDebugLogPath("/dev/null");
  // The default dictionary: the build's data folder beside this program,
  // else the source tree's (the fuzz script runs from the repository).
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    std::string p(exe, static_cast<size_t>(n));
    AppPath = p.substr(0, p.rfind('/'));
  }
  if (LoadConvDict() <= 1 && LoadConvDict("data/kvtfiles/cnvdict.txt") <= 1) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kvt;
  const uint8_t sel = size ? data[0] : 0;
  SetKanjiReadingDisabledForTest((sel & 1) != 0);
  std::string title(reinterpret_cast<const char*>(data), size);
  std::string r = Cvt2ASCII(title);
  for (char c : r)
    if (c < 32 || c > 126) std::abort();
  return 0;
}
