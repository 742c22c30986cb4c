// Fuzz target: any bytes as a chart file, read and prepared with a mix of
// select options; the first byte picks the options. The overflow exit is
// turned into an exception caught here.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/common/settings.h"
#include "engine/bms.h"
#include "engine/chart.h"
#include "engine/common/log.h"
#include "engine/fatal.h"
#include "engine/install_hooks.h"
#include "game/install_hooks.h"
#include "net/install_hooks.h"
#include "platform/clock.h"
#include "screen/install_hooks.h"

namespace {
struct FatalCalled {};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kvt::SetDebugLogPath("/dev/null");
  kvt::InstallEngineHooks();
  kvt::InstallScreenHooks();
  kvt::InstallGameHooks();
  kvt::InstallNetHooks();
  kvt::SetFatalErrorHook([](const std::string&, const std::string&) { throw FatalCalled{}; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kvt;
  const uint8_t sel = size ? data[0] : 0;
  settings.NumObjs = (sel & 0x01) ? 40 : 65535;
  settings.NoBGA = sel & 0x80;
  settings.NoWAV = sel & 0x80;
  settings.WAVLoadmode = 1;
  settings.BMPLoadmode = 1;
  settings.CourseLoadMode = (sel & 0x20) ? 2 : 0;
  settings.RealHiSpeed = 1.5f;
  options = ReadOptions();
  options.ForcedPlayerSide = (sel >> 1) & 3;
  options.RandomMode = sel & 0x08;
  options.Mode4D = sel & 0x10;
  options.CourseMode = sel & 0x20;
  options.PreviewLoad = sel & 0x40;
  options.HardGauge = sel & 0x04;
  Randomize(static_cast<uint32_t>(size));
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    BMSInit();
    if (options.CourseMode) {
      // Two stages of the same text, placed as the course loader places them.
      chart.LastMeasure = 0;
      for (int stage = 0; stage < 2; ++stage) {
        chart.CourseStage = stage;
        chart.CourseBaseMeasure = chart.LastMeasure + 2;
        chart.LastMeasure += 2;
        BMSReadText("/fuzz/course/stage.bms", text);
      }
      chart.CourseStage = 0;
      chart.CourseBaseMeasure = 0;
    } else {
      BMSReadText("/fuzz/chart.bms", text);
    }
    BMSPrepare();
    GetBMSLength();
  } catch (const FatalCalled&) {
  }
  return 0;
}
