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

#include "app/settings.h"
#include "engine/bms.h"
#include "engine/chart.h"
#include "engine/common/log.h"

namespace {

std::string Hex2(int v) {
  static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return std::string{digits[(v / 36) % 36], digits[v % 36]};
}

std::string Measure(int m, int ch) {
  char b[16];
  std::snprintf(b, sizeof b, "#%03d%02d:", m, ch);
  return b;
}

// About 2,000 notes over 120 measures: key sounds, background sounds, a few
// tempo changes and a background animation, as charts usually are.
std::string TypicalChart() {
  std::mt19937 gen(7);
  std::string t;
  t += "*---------------------- HEADER FIELD\r\n\r\n#PLAYER 1\r\n#GENRE Bench\r\n#TITLE Typical Seven Keys\r\n";
  t += "#ARTIST someone\r\n#BPM 150\r\n#PLAYLEVEL 9\r\n#RANK 2\r\n#TOTAL 400\r\n#STAGEFILE stage.bmp\r\n\r\n";
  for (int i = 1; i < 600; ++i) t += "#WAV" + Hex2(i) + " sound_" + std::to_string(i) + ".wav\r\n";
  for (int i = 1; i < 60; ++i) t += "#BMP" + Hex2(i) + " bga_" + std::to_string(i) + ".bmp\r\n";
  t += "#BPM01 175.5\r\n#BPM02 150\r\n\r\n*---------------------- MAIN DATA FIELD\r\n\r\n";
  const int lanes[] = {11, 12, 13, 14, 15, 18, 19, 16};
  int notes = 0, wav = 1;
  for (int m = 0; m < 120; ++m) {
    for (int b = 0; b < 3; ++b) {
      t += Measure(m, 1);
      for (int k = 0; k < 8; ++k) t += (gen() % 3) ? "00" : Hex2(wav++ % 599 + 1);
      t += "\r\n";
    }
    t += Measure(m, 4);
    for (int k = 0; k < 4; ++k) t += Hex2((m * 4 + k) % 59 + 1);
    t += "\r\n";
    if (m % 30 == 29) t += Measure(m, 8) + "0102\r\n";
    if (m % 40 == 20) t += Measure(m, 3) + "96\r\n";
    for (int lane : lanes) {
      std::string line = Measure(m, lane);
      for (int k = 0; k < 16; ++k) {
        bool note = notes < 2000 && gen() % 8 < 2;
        line += note ? Hex2(wav++ % 599 + 1) : "00";
        notes += note;
      }
      t += line + "\r\n";
    }
    t += "\r\n";
  }
  return t;
}

// About 60,000 objects: 333 measures of dense lines on every lane and a
// few background channels.
std::string GeneratedChart() {
  std::string t = "#TITLE Generated\r\n#ARTIST bench\r\n#BPM 180\r\n#PLAYER 3\r\n";
  for (int i = 1; i < 256; ++i) t += "#WAV" + Hex2(i) + " s" + std::to_string(i) + ".ogg\r\n";
  const int channels[] = {1, 11, 12, 13, 14, 15, 16, 18, 19, 21, 22, 23, 24, 25, 26, 28, 29, 4};
  int v = 1;
  for (int m = 0; m < 333; ++m) {
    if (m % 50 == 0) t += Measure(m, 3) + "B4\r\n";
    for (int ch : channels) {
      t += Measure(m, ch);
      for (int k = 0; k < 16; ++k) t += (k % 3 == 0) ? "00" : Hex2(v++ % 255 + 1);
      t += "\r\n";
    }
  }
  return t;
}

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
