// List sort speed: each of the four sorts on 100,000 records, in random
// order and already sorted. Prints milliseconds per sort (median of runs).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "app/library/list_sort.h"
#include "app/library/list_store.h"

namespace {

// The generator has a fixed seed, so repeated runs sort the same records. Levels take 13 values
// and genres 16, so those sorts meet long runs of equal keys, about 100000 / 13 = 7,700 records
// per level. Titles are nearly all different. The words mix upper case, lower case and Japanese.
std::vector<kvt::SongRecord> RandomRecords(size_t n) {
  std::mt19937 gen(42);
  static const char* words[] = {"Star", "light", "Night", "drive", "BLUE", "sky", "Echo", "ふたり", "夜空", "Zero",
                                "rain", "Trance", "house", "Break", "core", "日本"};
  auto text = [&](int parts) {
    std::string s;
    for (int i = 0; i < parts; ++i) s += std::string(i ? " " : "") + words[gen() % 16];
    return s;
  };
  std::vector<kvt::SongRecord> v(n);
  for (size_t i = 0; i < n; ++i) {
    v[i].Title = text(3) + " " + std::to_string(gen() % 1000);
    v[i].Artist = text(2);
    v[i].Genre = text(1);
    v[i].PlayLevel = static_cast<int32_t>(gen() % 13);
    v[i].Path = "/songs/pack" + std::to_string(i % 100) + "/song" + std::to_string(i) + "/chart.bms";
  }
  return v;
}

// Loads a fresh copy of the records, outside the timed part. SongCount holds the last index, not
// the size: 100,000 records give 99,999. The two flag lists get one entry per song so that they
// match SongList in length.
void SetList(const std::vector<kvt::SongRecord>& v) {
  kvt::library.SongList = v;
  kvt::library.SongCount = static_cast<int32_t>(v.size()) - 1;
  kvt::library.SongCleared.assign(v.size(), false);
  kvt::library.SongHasRecord.assign(v.size(), false);
}

struct Time {
  double wallMs, cpuMs;
};

double CpuNowMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The processor readings enclose the wall clock readings. Wall time well above processor time
// means that the thread was waiting or displaced.
Time TimeSort(void (*sort)()) {
  const double c0 = CpuNowMs();
  auto t0 = std::chrono::steady_clock::now();
  sort();
  auto t1 = std::chrono::steady_clock::now();
  return {std::chrono::duration<double, std::milli>(t1 - t0).count(), CpuNowMs() - c0};
}

// Takes a copy, so the caller's samples keep their order. The list must not be empty; seven
// samples give index 3, the true middle.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  const size_t n = 100000;
  const std::vector<kvt::SongRecord> records = RandomRecords(n);
  struct Sort {
    const char* name;
    void (*fn)();
  } sorts[] = {{"SortByLevel", kvt::SortByLevel},
               {"SortByGenre", kvt::SortByGenre},
               {"SortByTitle", kvt::SortByTitle},
               {"SortByArtist", kvt::SortByArtist}};
  const int rounds = 7;
  std::printf("%zu records, median of %d sorts each\n", n, rounds);
  for (const Sort& s : sorts) {
    std::vector<double> random, sorted, randomCpu, sortedCpu;
    for (int r = 0; r < rounds; ++r) {
      // The sort changes the library's own list, so every round has to put the random order back
      // first.
      SetList(records);
      Time a = TimeSort(s.fn);
      Time b = TimeSort(s.fn);  // the list is sorted now
      random.push_back(a.wallMs), randomCpu.push_back(a.cpuMs);
      sorted.push_back(b.wallMs), sortedCpu.push_back(b.cpuMs);
    }
    std::printf("%-13s random %7.2f ms (best %6.2f, cpu %6.2f), already sorted %7.2f ms (best %6.2f, cpu %6.2f)\n",
                s.name, Median(random), *std::min_element(random.begin(), random.end()), Median(randomCpu),
                Median(sorted), *std::min_element(sorted.begin(), sorted.end()), Median(sortedCpu));
  }
  return 0;
}
