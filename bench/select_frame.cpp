// The cost of one select frame (DrawList with every panel, the text layer
// and the present) on a 100,000-entry song list with Japanese titles while
// the list glides, under SDL's dummy video driver at 32 bits.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/library/list_store.h"
#include "engine/common/app_path.h"
#include "engine/common/log.h"
#include "engine/common/screen_state.h"
#include "engine/common/settings.h"
#include "engine/install_hooks.h"
#include "game/install_hooks.h"
#include "game/select_keys.h"
#include "game/select_loop.h"
#include "media/display.h"
#include "media/pictures.h"
#include "media/present.h"
#include "net/install_hooks.h"
#include "platform/clock.h"
#include "screen/install_hooks.h"
#include "screen/select_draw.h"
#include "screen/select_state.h"
#include "screen/select_text.h"
#include "screen/skin.h"

using namespace kvt;

// The exit status tells only whether a back buffer could be made: the targets printed with the
// result are not checked, so a slow run still returns 0.
int main() {
  // The last argument 0 keeps a video driver already chosen in the environment, while the headless
  // flag below is forced with 1.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("KVT_HEADLESS", "1", 1);
  SetDebugLogPath("/dev/null");
  InstallEngineHooks();
  InstallScreenHooks();
  InstallGameHooks();
  InstallNetHooks();
  // The data folder lies beside the benchmark's own folder.
  const std::string data = AppPath + "/../_kvtfiles";
  AppPath += "/..";

  // Starting from a default Settings keeps the figures independent of whatever the object held
  // before; the fields that matter here are then set ahead of InitDD.
  settings = Settings{};
  settings.ScreenColors = 3;
  settings.Windowed = false;
  settings.NOVSync = true;
  settings.SleepTime = 0;
  InitDD();
  SetScreenMetrics();
  CreateSurfaces();
  // Everything below needs the back buffer, down to the final report, which reads its bit depth.
  if (!display.BackBuffer) {
    std::printf("no display\n");
    return 1;
  }
  LoadSS();
  loadSkin(data + "/default.brd");
  // Missing pictures do not stop the run. The note marks a result that was measured without them.
  if (!pictures.SSObjSurface || !pictures.SSBackSurface) std::printf("(no select pictures in %s)\n", data.c_str());
  SetSelectRects();

  static const char* const kWords[] = {"夜明けの", "プリズム", "桜並木", "雨音の", "ワルツ", "星空", "回路", "疾走",
                                       "幻想曲", "未来"};
  const int32_t n = 100000;
  library.SongList.resize(n);
  for (int32_t i = 0; i < n; ++i) {
    SongRecord& r = library.SongList[static_cast<size_t>(i)];
    // The running number makes each title different, although the word pairs repeat after 100
    // entries. Entry 37 takes words 7 and 3 and becomes "疾走雨音の No.37 -Remix-".
    r.Title = std::string(kWords[i % 10]) + kWords[(i / 10) % 10] + " No." + std::to_string(i) + " -Remix-";
    r.Artist = std::string(kWords[(i / 7) % 10]) + " サウンド";
    r.Genre = "エレクトロニカ";
    r.PlayLevel = 1 + i % 12;
    r.BPM = 120.0f + static_cast<float>(i % 80);
    r.Player = 1;
    r.Rank = i % 4;
    r.Length = 90000 + i % 60000;
  }
  // SongCount is given the last valid index, here 99999, and not the number of entries.
  library.SongCount = n - 1;
  library.SongCleared.assign(n, false);
  library.SongHasRecord.assign(n, false);
  for (int32_t i = 0; i < n; i += 3) library.SongCleared[static_cast<size_t>(i)] = true;
  screenstate.ScreenMode = 0;
  selectscreen.ListName = "all_songs.kls";
  chexec();

  // Warm up: the first frames render the visible rows once.
  for (int i = 0; i < 120; ++i) ListAnmPass();
  // Read after the warm-up, so that the difference printed at the end leaves out the rows rendered
  // there.
  const size_t renderedBefore = SelectTextRenderCount();

  const int frames = 6000;
  std::vector<double> ms;
  // Room for all samples up front keeps the vector from reallocating between frames.
  ms.reserve(frames);
  for (int i = 0; i < frames; ++i) {
    // Down every 4th frame, a page every 50th: the list never comes to rest.
    if (i % 4 == 0) {
      int16_t code = i % 50 == 0 ? 209 : 208;
      // The key is handled before the clock starts, so a sample holds the cost of ListAnmPass
      // alone.
      ProcessKey_SongSelect(code);
    }
    auto t0 = std::chrono::steady_clock::now();
    ListAnmPass();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  double total = 0, worst = 0;
  for (double v : ms) {
    total += v;
    worst = std::max(worst, v);
  }
  // The percentile needs ordered samples: with 6000 frames the index is 5940, which leaves 59
  // samples above the one printed as p99.
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  std::printf("select frame, %d entries, gliding, %d bits: mean %.3f ms, p99 %.3f ms, worst %.3f ms per frame "
              "(%d frames; target mean < 1 ms, worst < 5 ms)\n",
              n, display.BackBuffer->BitsPerPixel(), total / frames, sorted[static_cast<size_t>(frames * 0.99)], worst,
              frames);
  std::printf("text rows rendered during the run: %zu (cache holds %zu)\n", SelectTextRenderCount() - renderedBefore,
              SelectTextCacheSize());
  TermDD();
  return 0;
}
