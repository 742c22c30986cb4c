// Chart loading speed: read and prepare, with no media, a typical 7-key
// chart of about 2,000 notes and a generated chart of about 60,000 objects.
// Prints milliseconds per load and megabytes of chart text per second.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/common/settings.h"
#include "engine/bms.h"
#include "engine/chart.h"
#include "engine/common/log.h"
#include "engine/install_hooks.h"
#include "game/install_hooks.h"
#include "net/install_hooks.h"
#include "screen/install_hooks.h"
#include "bench/bench_charts.h"

namespace {

using kvt::bench::GeneratedChart;
using kvt::bench::TypicalChart;

struct Result {
  double msPerLoad;  // median of whole loads, wall clock
  double bestMs;     // the fastest load, less disturbed by other work
  double cpuMs;      // median processor time of this thread per load
  double initMs, readMs, prepareMs;  // medians of the phases
  double mbPerSecond;
  int32_t objects;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

Result Run(const std::string& path, size_t bytes, int rounds) {
  using clock = std::chrono::steady_clock;
  auto ms = [](clock::time_point a, clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
  auto cpuNow = [] {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
  };
  std::vector<double> total, init, read, prep, cpu;
  for (int r = 0; r < rounds; ++r) {
    double c0 = cpuNow();
    auto t0 = clock::now();
    kvt::BMSInit();
    auto t1 = clock::now();
    kvt::BMSRead(path);
    auto t2 = clock::now();
    kvt::BMSPrepare();
    auto t3 = clock::now();
    cpu.push_back(cpuNow() - c0);
    total.push_back(ms(t0, t3));
    init.push_back(ms(t0, t1));
    read.push_back(ms(t1, t2));
    prep.push_back(ms(t2, t3));
  }
  double m = Median(total);
  double best = *std::min_element(total.begin(), total.end());
  return {m, best, Median(cpu), Median(init), Median(read), Median(prep), bytes / 1e6 / (m / 1000.0),
          kvt::chart.ObjCount};
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  kvt::InstallEngineHooks();
  kvt::InstallScreenHooks();
  kvt::InstallGameHooks();
  kvt::InstallNetHooks();
  fs::path dir = fs::temp_directory_path() / ("kvt_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  kvt::SetDebugLogPath((dir / "debug.txt").string());
  kvt::settings.WAVLoadmode = 1;  // no media: nothing is loaded while reading
  kvt::settings.BMPLoadmode = 1;

  struct Case {
    const char* name;
    std::string text;
    int rounds;
  } cases[] = {{"typical 7-key chart", TypicalChart(), 400}, {"generated chart", GeneratedChart(), 60}};

  for (const Case& c : cases) {
    std::string path = (dir / "chart.bms").string();
    std::ofstream(path, std::ios::binary).write(c.text.data(), static_cast<std::streamsize>(c.text.size()));
    Run(path, c.text.size(), 3);  // warm the caches
    Result r = Run(path, c.text.size(), c.rounds);
    std::printf("%-20s %7zu bytes, %6d objects, %5d notes: %7.3f ms per load (best %.3f, cpu %.3f), %6.1f MB/s"
                " (init %.3f, read %.3f, prepare %.3f ms)\n",
                c.name, c.text.size(), r.objects, kvt::chart.TotalNotes[0], r.msPerLoad, r.bestMs, r.cpuMs,
                r.mbPerSecond, r.initMs, r.readMs, r.prepareMs);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
