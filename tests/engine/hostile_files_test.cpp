// Files from the outside world that used to stop the player: FIFOs named as
// pictures, a picture that claims 4096x4096 named by every slot, a sparse
// WAV of hundreds of megabytes, an unreadable chart, random charts that drew
// the same on every run, and failures nobody was told about.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "engine/bg_pictures.h"
#include "engine/bms.h"
#include "engine/chart.h"
#include "engine/chart_sounds.h"
#include "engine/common/log.h"
#include "engine/common/settings.h"
#include "engine/fatal.h"
#include "engine/load.h"
#include "media/display.h"
#include "media/pictures.h"
#include "media/sound_files.h"
#include "platform/clock.h"
#include "screen/skin.h"
#include "tests/media/bmp_test.h"
#include "tests/media/fake_display.h"
#include "tests/media/sound_fixtures.h"
#include "tests/support/fixtures.h"
#include "tests/support/hostile.h"

using namespace kvt;

namespace {

constexpr int64_t MiB = int64_t{1} << 20;

size_t Count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) n++;
  return n;
}

// A file of `size` bytes that begins with head and is a hole after it.
void WriteSparse(const std::string& path, const std::string& head, int64_t size) {
  test::WriteFile(path, head);
  ASSERT_EQ(::truncate(path.c_str(), size), 0);
}

std::string BmpHeaderOf(int w, int h) {
  test::BmpSpec s;
  s.width = w;
  s.height = h;
  return test::MakeBmp(s);  // 24 bits, no pixels: the rest is a hole
}

class HostileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = Settings{};
    settings.Windowed = true;
    options = ReadOptions{};
    chart = ChartData{};
    bgpictures = BgPictures{};
    chartsounds = ChartSounds{};
    dir = test::MakeTempDir("hostile");
    SetDebugLogPath(dir + "/debug.txt");
    test::UseFakeDisplay(32);
    InitDD();
    ClockSetManual(true);
    ClockSet(5000);
  }
  void TearDown() override {
    bgpictures = BgPictures{};
    chartsounds = ChartSounds{};
    ClockSetManual(false);
    TermDD();
    display = DisplayState{};
    SetDisplayFactory(nullptr);
  }
  std::string Log() { return test::ReadFile(dir + "/debug.txt"); }
  std::string dir;
};

}  // namespace

// Every loader skips a FIFO, a device or a folder as missing; before, a FIFO
// named as a picture blocked in open for ever.
TEST_F(HostileFiles, NoLoaderOpensAFifoADeviceOrAFolder) {
  struct Loader {
    const char* what;
    bool (*load)(const std::string& path);  // true when something was loaded
  };
  const Loader loaders[] = {
      {"chart", [](const std::string& p) { return BMSLoad(p) == 1; }},
      {"chart picture (bitmap)",
       [](const std::string& p) {
         chart.BmpPath[1] = p + ".bmp";
         bgpictures.BmpLoadedPath[1].clear();
         LoadBmp(1);
         return bgpictures.BmpSurface[1] != nullptr;
       }},
      {"chart picture (picture box)",
       [](const std::string& p) {
         chart.BmpPath[2] = p + ".png";
         bgpictures.BmpLoadedPath[2].clear();
         LoadBmp(2);
         return bgpictures.BmpSurface[2] != nullptr;
       }},
      {"skin picture", [](const std::string& p) { return LoadSkinPictureFile(p + ".bmp") != nullptr; }},
      {"skin", [](const std::string& p) {
         loadSkin(p + ".brd", 0);
         return settings.brd == p + ".brd";
       }},
      {"sound", [](const std::string& p) { return CreateSndBuf(p + ".wav", 0) != nullptr; }},
  };
  for (const char* kind : {"fifo", "device", "folder"}) {
    for (const Loader& l : loaders) {
      SCOPED_TRACE(std::string(kind) + " as " + l.what);
      const std::string base = dir + "/" + kind + "_" + std::to_string(&l - loaders);
      // The loaders add the extension they look for; the chart is named whole.
      const bool whole = std::string(l.what) == "chart";
      for (const char* ext : {".bms", ".bmp", ".png", ".brd", ".wav"}) {
        const std::string p = base + ext;
        if (std::string(kind) == "device") {
          ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0);
        } else if (std::string(kind) == "folder") {
          ASSERT_EQ(::mkdir(p.c_str(), 0755), 0);
        }
      }
      if (std::string(kind) == "fifo") {
        test::FifoGuard f1(base + ".bmp"), f2(base + ".png"), f3(base + ".brd"), f4(base + ".wav"), f5(base + ".bms");
        EXPECT_FALSE(l.load(whole ? base + ".bms" : base));
        bool blocked = false;
        for (test::FifoGuard* f : {&f1, &f2, &f3, &f4, &f5}) blocked |= f->Stop();
        EXPECT_FALSE(blocked) << "the loader blocked on the FIFO";
      } else {
        EXPECT_FALSE(l.load(whole ? base + ".bms" : base));
      }
    }
  }
  EXPECT_GE(Count(Log(), "not a regular file"), 6u) << "the picture loaders tell why";
}

// A 57-byte bitmap that claims 4096x4096 pixels, named by all 255 slots,
// took over 16 GB; a real 4096x4096 picture named by every slot was decoded
// 255 times. Slots are loaded one by one so that the test stops at the
// ceiling instead of taking the machine's memory.
TEST_F(HostileFiles, OnePictureNamedByEverySlotStaysUnderAMemoryCeiling) {
  if (!test::ResetPeakRss()) GTEST_SKIP() << "this kernel keeps no resettable peak of resident memory";
  test::WriteFile(dir + "/bomb.bmp", BmpHeaderOf(4096, 4096) + "xyz");
  ASSERT_EQ(test::ReadFile(dir + "/bomb.bmp").size(), 57u);
  WriteSparse(dir + "/big.bmp", BmpHeaderOf(4096, 4096), 54 + int64_t{4096} * 4096 * 3);
  const int64_t ceiling = 400 * MiB;  // one decode and one surface of 64 MiB each, and room

  for (const char* name : {"bomb.bmp", "big.bmp"}) {
    SCOPED_TRACE(name);
    bgpictures = BgPictures{};
    ASSERT_TRUE(test::ResetPeakRss());
    const int64_t base = test::PeakRssBytes();
    int64_t grown = 0;
    for (int id = 1; id <= 255; ++id) {
      chart.BmpPath[static_cast<size_t>(id)] = dir + "/" + name;
      LoadBmp(id);
      grown = test::PeakRssBytes() - base;
      if (grown > ceiling) break;
    }
    EXPECT_LE(grown, ceiling) << grown / MiB << " MiB";
    if (std::string(name) == "bomb.bmp") {
      for (const SurfacePtr& s : bgpictures.BmpSurface) EXPECT_TRUE(s == nullptr);
      EXPECT_EQ(Count(Log(), "picture not loaded: bomb.bmp: truncated"), 1u) << "once per file";
    } else {
      ASSERT_TRUE(bgpictures.BmpSurface[1] != nullptr);
      EXPECT_EQ(bgpictures.BmpSurface[1]->Width(), 4096);
      EXPECT_TRUE(bgpictures.BmpSurface[255] == bgpictures.BmpSurface[1]) << "one surface shared";
    }
  }
}

// Past the chart's picture budget further pictures are skipped, one log line
// each, and the chart plays on with the ones it has.
TEST_F(HostileFiles, PicturesPastTheBudgetAreSkippedWithOneLineEach) {
  for (const char* n : {"a", "b", "c", "d"}) {
    test::BmpSpec s;
    s.width = s.height = 512;  // 1 MiB as a 32-bit surface
    s.bpp = 8;
    s.palette = {0, 0xFFFFFF};
    s.pixels.assign(512 * 512, '\1');
    test::WriteFile(dir + "/" + n + ".bmp", test::MakeBmp(s));
  }
  bgpictures.BudgetBytes = 5 * MiB / 2;
  const char* names[] = {"a", "b", "c", "c", "a", "d"};
  for (int id = 1; id <= 6; ++id) {
    chart.BmpPath[static_cast<size_t>(id)] = dir + "/" + names[id - 1] + ".bmp";
    LoadBmp(id);
  }
  EXPECT_TRUE(bgpictures.BmpSurface[1] != nullptr);
  EXPECT_TRUE(bgpictures.BmpSurface[2] != nullptr);
  EXPECT_TRUE(bgpictures.BmpSurface[3] == nullptr);
  EXPECT_TRUE(bgpictures.BmpSurface[4] == nullptr);
  EXPECT_TRUE(bgpictures.BmpSurface[5] == bgpictures.BmpSurface[1]) << "a file already held costs nothing";
  EXPECT_TRUE(bgpictures.BmpSurface[6] == nullptr);
  EXPECT_LE(ChartPictureBytes(), static_cast<uint64_t>(bgpictures.BudgetBytes));
  const std::string log = Log();
  EXPECT_EQ(Count(log, "picture skipped: c.bmp"), 1u);
  EXPECT_EQ(Count(log, "picture skipped: d.bmp"), 1u);
  // The next chart reads the skipped files afresh.
  bgpictures.BmpSurface.fill(nullptr);
  PruneChartPictures();
  chart.BmpPath[3] = dir + "/c.bmp";
  bgpictures.BmpLoadedPath[3].clear();
  LoadBmp(3);
  EXPECT_TRUE(bgpictures.BmpSurface[3] != nullptr);
}

// A sparse WAV of 256 MiB was held twice over while it loaded (the file's
// bytes and the buffer), after being read whole once more to look for MPEG.
TEST_F(HostileFiles, ASparseWavIsHeldOnce) {
  if (!test::ResetPeakRss()) GTEST_SKIP() << "this kernel keeps no resettable peak of resident memory";
  const uint32_t data = 256u << 20;
  const std::string head =
      test::Riff(test::Chunk("fmt ", test::FmtBody(2, 44100, 16)) + test::Chunk("data", "", data)).substr(0, 44);
  std::string fixed = head;
  const uint32_t riffSize = data + 36;
  for (int k = 0; k < 4; ++k) fixed[4 + k] = static_cast<char>((riffSize >> (8 * k)) & 0xFF);
  WriteSparse(dir + "/big.wav", fixed, 44 + int64_t{data});
  const int64_t base = test::PeakRssBytes();
  SoundBufferPtr b = CreateSndBuf(dir + "/big.wav", 0);
  const int64_t grown = test::PeakRssBytes() - base;
  ASSERT_TRUE(b != nullptr) << soundfiles.LastReason;
  EXPECT_EQ(b->BufferBytes(), data);
  EXPECT_LT(grown, int64_t{data} * 14 / 10) << grown / MiB << " MiB for " << (data >> 20) << " MiB of samples";
}

TEST_F(HostileFiles, SoundsPastTheBudgetAreSkippedWithOneLineEach) {
  const std::vector<int16_t> second(2 * 44100 * 2, 100);  // 1 s of stereo: 344 KiB as held
  for (const char* n : {"a", "b", "c"}) test::WriteFile(dir + "/" + n + ".wav", test::Wav16(second));
  chartsounds.BudgetBytes = 800 * 1024;
  for (int id = 1; id <= 3; ++id) {
    chart.WavPath[static_cast<size_t>(id)] = dir + "/" + std::string(1, static_cast<char>('a' + id - 1)) + ".wav";
    LoadWav(id);
  }
  EXPECT_TRUE(chartsounds.WavBuffer[1] != nullptr);
  EXPECT_TRUE(chartsounds.WavBuffer[2] != nullptr);
  EXPECT_TRUE(chartsounds.WavBuffer[3] == nullptr);
  EXPECT_LE(ChartSoundBytes(), chartsounds.BudgetBytes);
  EXPECT_EQ(Count(Log(), "sound not loaded: c.wav: size"), 1u);
  // Playing the skipped sound is silence, not a failure.
  PlayWav(3);
  PlayWav(1);
  EXPECT_EQ(chartsounds.WavBuffer[1]->GetStatus() & DSBSTATUS_PLAYING, DSBSTATUS_PLAYING);
}

TEST_F(HostileFiles, PicturesAndSoundsThatFailTellWhyOncePerFile) {
  test::WriteFile(dir + "/junk.png", std::string(200, 'j'));
  test::WriteFile(dir + "/cut.png", test::TruncatedChunkPng());
  test::WriteFile(dir + "/junk.wav", std::string(200, 'j'));
  const char* pictures[] = {"missing.bmp", "junk.png", "cut.png", "junk.png", "cut.png"};
  for (int id = 1; id <= 5; ++id) {
    chart.BmpPath[static_cast<size_t>(id)] = dir + "/" + pictures[id - 1];
    LoadBmp(id);
    EXPECT_TRUE(bgpictures.BmpSurface[static_cast<size_t>(id)] == nullptr);
  }
  const char* sounds[] = {"missing.wav", "junk.wav", "missing.wav", "junk.wav"};
  for (int id = 1; id <= 4; ++id) {
    chart.WavPath[static_cast<size_t>(id)] = dir + "/" + sounds[id - 1];
    LoadWav(id);
    EXPECT_TRUE(chartsounds.WavBuffer[static_cast<size_t>(id)] == nullptr);
  }
  const std::string log = Log();
  EXPECT_EQ(Count(log, "picture not loaded: missing.bmp: missing"), 1u) << log;
  EXPECT_EQ(Count(log, "picture not loaded: junk.png: format"), 1u) << log;
  EXPECT_EQ(Count(log, "picture not loaded: cut.png: truncated"), 1u) << log;
  EXPECT_EQ(Count(log, "sound not loaded: missing.wav: missing"), 1u) << log;
  EXPECT_EQ(Count(log, "sound not loaded: junk.wav: format"), 1u) << log;
}

// An unreadable chart was read as an empty one and reported loaded.
TEST_F(HostileFiles, AnUnreadableChartIsAFailedLoad) {
  // Reading this process's memory file from offset 0 fails in the read
  // itself: an I/O error that root meets too.
  const std::string io = dir + "/io.bms";
  ASSERT_EQ(::symlink("/proc/self/mem", io.c_str()), 0);
  EXPECT_EQ(BMSLoad(io), -1);
  EXPECT_EQ(Count(Log(), "io.bms: cannot read (read error)"), 1u) << Log();
  EXPECT_EQ(logstate.MessageText, "CANNOT READ: io.bms");
  EXPECT_FALSE(BMSRead(io));

  if (::geteuid() == 0) {
    std::printf("[   NOTE   ] running as root, which reads every file: the no-permission case is not tried\n");
    return;
  }
  const std::string locked = test::WriteFile(dir + "/locked.bms", "#TITLE x\r\n#00111:01\r\n");
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  EXPECT_EQ(BMSLoad(locked), -1);
  EXPECT_EQ(Count(Log(), "locked.bms: cannot read (no permission to read)"), 1u);
}

TEST(FatalErrors, TheMessageGoesToStderrToo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FatalError("too few numObjs!", "this time, I need at least 42 objects"), ::testing::ExitedWithCode(1),
              "too few numObjs!.*I need at least 42 objects");
}

namespace {

// One "run of the program": a fresh process reads a #RANDOM 1000 chart whose
// title is the number drawn, and adds the title to the file.
void DrawOnceInAFreshProcess(const std::string& out) {
  std::string text = "#RANDOM 1000\r\n";
  for (int i = 1; i <= 1000; ++i)
    text += "#IF " + std::to_string(i) + "\r\n#TITLE " + std::to_string(i) + "\r\n#ENDIF\r\n";
  settings = Settings{};
  options = ReadOptions{};
  BMSInit();
  BMSReadText("/random/chart.bms", text);
  std::FILE* f = std::fopen(out.c_str(), "ab");
  if (!f) std::_Exit(2);
  std::fprintf(f, "%s\n", chart.ChartHeader.Title.c_str());
  std::fclose(f);
  std::_Exit(0);
}

}  // namespace

// The random source was seeded from the program's own clock, which starts
// at 0 in every run, so #RANDOM 1000 drew the same number every time.
TEST(RandomCharts, RunsOfTheProgramDrawDifferentNumbers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Each death test runs this test again in a new process; they all add to
  // the parent's file.
  const char* env = std::getenv("KVT_TEST_DRAWS_FILE");
  const std::string out = env ? env : test::MakeTempDir("draws") + "/draws.txt";
  ::setenv("KVT_TEST_DRAWS_FILE", out.c_str(), 1);
  for (int run = 0; run < 4; ++run) EXPECT_EXIT(DrawOnceInAFreshProcess(out), ::testing::ExitedWithCode(0), "");
  std::ifstream f(out);
  std::set<std::string> draws;
  int runs = 0;
  for (std::string line; std::getline(f, line); ++runs) draws.insert(line);
  ::unsetenv("KVT_TEST_DRAWS_FILE");
  EXPECT_EQ(runs, 4);
  EXPECT_GE(draws.size(), 2u) << "every run drew " << (draws.empty() ? "nothing" : *draws.begin());
}
