// Writes the demo songs into songs/: each chart, every sound it names and
// every picture of its background animation.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tools/datagen/datagen.h"
#include "tools/datagen/demo_songs.h"
#include "tools/datagen/synth.h"

namespace kvt::datagen {

namespace {

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(f);
}

// Renders the sounds on every core: synthesis is most of the generator's
// time.
void WriteSounds(const std::vector<NamedSound>& sounds, const std::string& dir) {
  std::atomic<size_t> next{0};
  std::atomic<int> failed{0};
  auto work = [&]() {
    for (size_t i = next++; i < sounds.size(); i = next++) {
      Audio a = Render(sounds[i].spec);
      Track track(a.channels, 0.0);
      track.samples = std::move(a.data);
      if (track.samples.empty()) track.samples.assign(static_cast<size_t>(a.channels), 0.0f);
      if (!WriteWav(dir + "/" + sounds[i].name + ".wav", track)) ++failed;
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
  std::vector<std::thread> pool;
  for (unsigned k = 1; k < n; ++k) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  if (failed) std::fprintf(stderr, "demo songs: %d sounds could not be written in %s\n", failed.load(), dir.c_str());
}

void WriteSong(const std::string& songs, double bpm, const std::vector<double>& measures,
               void (*compose)(ChartBuilder&, DemoSong&)) {
  namespace fs = std::filesystem;
  ChartBuilder b(bpm, measures);
  DemoSong song;
  compose(b, song);
  const std::string dir = songs + "/" + song.folder;
  std::error_code ec;
  // The folder is wholly generated: start it afresh, so that no sound of
  // an earlier composition stays behind.
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  if (!WriteText(dir + "/" + song.file, b.Write(song.header)))
    std::fprintf(stderr, "demo songs: cannot write %s/%s\n", dir.c_str(), song.file.c_str());
  WriteSounds(b.Sounds(), dir);
  for (const auto& [name, img] : song.pictures) {
    if (!WriteBmp(dir + "/" + name, img)) std::fprintf(stderr, "demo songs: cannot write %s/%s\n", dir.c_str(), name.c_str());
  }
  const int secs = static_cast<int>(b.LengthMs() / 1000.0 + 0.5);
  std::printf("demo song %s: %d + %d notes, %d:%02d, %zu sounds, %zu pictures\n", song.folder.c_str(), b.NoteCount(0),
              b.NoteCount(1), secs / 60, secs % 60, b.Sounds().size(), song.pictures.size());
}

}  // namespace

void GenerateDemoSongs(const std::string& songs) {
  WriteSong(songs, kPrismTransitBpm, PrismTransitMeasures(), ComposePrismTransit);
  WriteSong(songs, kTwinCircuitBpm, TwinCircuitMeasures(), ComposeTwinCircuit);
}

}  // namespace kvt::datagen
