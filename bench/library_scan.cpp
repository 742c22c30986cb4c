// Library scan speed: MakeBMSListFile over a generated tree of 2,000 charts
// of about 66 KB each (a typical 2,000-note chart) in nested folders, and
// over 20,000 small charts of about 2 KB, with a warm file cache. Prints
// the time per scan, MB/s of chart text and charts per second.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/library/library_lists.h"
#include "app/library/list_store.h"
#include "bench/bench_charts.h"
#include "engine/common/app_path.h"
#include "engine/common/log.h"

namespace fs = std::filesystem;

namespace {

// About 2 KB: a header, a few #WAV lines, a tempo change and some notes.
std::string SmallChart(int n) {
  std::string t = "#PLAYER 1\r\n#GENRE Small\r\n#TITLE Small " + std::to_string(n) +
                  "\r\n#ARTIST bench\r\n#BPM 140\r\n#PLAYLEVEL 3\r\n#RANK 2\r\n";
  for (int i = 1; i < 20; ++i) t += "#WAV" + kvt::bench::Hex2(i) + " k" + std::to_string(i) + ".wav\r\n";
  t += kvt::bench::Measure(8, 3) + "00A0\r\n";
  for (int m = 0; m < 16 && t.size() < 1950; ++m)
    t += kvt::bench::Measure(m, 11 + m % 5) + "0100020003000400\r\n";
  return t;
}

struct Tree {
  size_t charts = 0;
  uint64_t bytes = 0;
};

// count charts under root/packNN/songNNNN/, each made by make(i).
template <class Make>
Tree WriteTree(const fs::path& root, int count, int packs, Make make) {
  Tree t;
  for (int i = 0; i < count; ++i) {
    fs::path dir = root / ("pack" + std::to_string(i % packs)) / ("song" + std::to_string(i));
    fs::create_directories(dir);
    std::string text = make(i);
    std::ofstream((dir / "chart.bms").string(), std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    t.charts++;
    t.bytes += text.size();
  }
  return t;
}

double ScanMs() {
  auto t0 = std::chrono::steady_clock::now();
  kvt::MakeBMSListFile(true);
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

void Run(const char* name, const std::string& folder, const Tree& tree, int rounds) {
  std::ofstream(kvt::SearchFolderFilePath(), std::ios::binary) << "<CURRENTDIR>/" << folder << "\r\n";
  kvt::library.DeepSearch = true;
  ScanMs();  // warms the file cache and writes the list file once
  std::vector<double> ms;
  for (int r = 0; r < rounds; ++r) ms.push_back(ScanMs());
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  const size_t listed = kvt::library.JukeCount >= 0 ? static_cast<size_t>(kvt::library.JukeCount) + 1 : 0;
  std::printf("%-22s %6zu charts, %7.1f MB: %8.1f ms per scan (best %.1f), %7.1f MB/s, %8.0f charts/s"
              " (%zu list file%s)\n",
              name, tree.charts, tree.bytes / 1e6, median, ms.front(), tree.bytes / 1e6 / (median / 1000.0),
              tree.charts / (median / 1000.0), listed, listed == 1 ? "" : "s");
}

}  // namespace

int main() {
  fs::path app = fs::temp_directory_path() / ("kvt_bench_library_" + std::to_string(::getpid()));
  fs::create_directories(app / "_kvtfiles" / "jukelist");
  kvt::AppPath = app.string();
  kvt::SetDebugLogPath((app / "debug.txt").string());

  const std::string typical = kvt::bench::TypicalChart();
  Tree big = WriteTree(app / "big", 2000, 20, [&](int i) { return "#TITLE Typical " + std::to_string(i) + "\r\n" + typical; });
  Run("2,000 typical charts", "big", big, 7);

  fs::remove(app / "_kvtfiles" / "jukelist" / "big.kbl");
  Tree small = WriteTree(app / "small", 20000, 100, SmallChart);
  Run("20,000 small charts", "small", small, 5);

  std::error_code ec;
  fs::remove_all(app, ec);
  return 0;
}
