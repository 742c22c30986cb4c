// The header scan of a chart for its list entry, over a table of small
// charts, and the list store around it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "app/library/list_store.h"
#include "tests/app/library_fixture.h"

using namespace kvt;
using kvt::test::WriteFile;

namespace {

class ChartScanTest : public kvt::test::LibraryTest {
 protected:
  // The entry AddSong makes of a chart holding text.
  SongRecord Scan(const std::string& text) {
    ClearList();
    const std::string path = WriteFile(app_ + "/charts/c" + std::to_string(n_++) + ".bms", text);
    AddSong(path);
    EXPECT_EQ(library.SongCount, 0);
    EXPECT_EQ(library.SongList[0].Path, path);
    return library.SongList[0];
  }
  int n_ = 0;
};

// A measure line of many tempo changes; tempo 120 (hex 78) throughout.
std::string manyTempoLines(int measures, int perMeasure) {
  std::string t = "#BPM 120\r\n";
  for (int m = 0; m < measures; ++m) {
    char head[16];
    std::snprintf(head, sizeof head, "#%03d03:", m);
    t += head;
    for (int k = 0; k < perMeasure; ++k) t += "78";
    t += "\r\n";
  }
  return t;
}

}  // namespace

TEST_F(ChartScanTest, HeaderFieldsAndLengths) {
  struct Case {
    const char* name;
    std::string text;
    std::string title;
    float bpm;
    int32_t level, rank, length;
  };
  const std::vector<Case> cases = {
      {"last title wins", "#TITLE A\r\n#TITLE B\r\n", "B", 0, 3, 2, 0},
      {"title on the very first line", "#TITLE A", "A", 0, 3, 2, 0},
      {"#BPM01 is not the tempo", "#BPM 150\r\n#BPM01 120\r\n", "", 150, 3, 2, 0},
      {"level 7.5 rounds to 8", "#PLAYLEVEL 7.5\r\n#RANK x\r\n", "", 0, 8, 2, 0},
      {"level 6.5 rounds to even", "#PLAYLEVEL 6.5\r\n#RANK 3\r\n", "", 0, 6, 3, 0},
      {"rank that does not fit", "#RANK 99999999999\r\n", "", 0, 3, 2, 0},
      {"#RANDOM changes nothing", "#RANK 1\r\n#RANDOM 2\r\n", "", 0, 3, 1, 0},
      {"notes up to measure 3", "#BPM 120\r\n#00311:01\r\n", "", 120, 3, 2, 6000},
      {"tempo change mid-measure", "#BPM 120\r\n#00311:01\r\n#00103:00F0\r\n", "", 120, 3, 2, 4500},
      {"half measure 0", "#BPM 120\r\n#00002:0.5\r\n#00111:01\r\n", "", 120, 3, 2, 1000},
      {"half measure 1", "#BPM 120\r\n#00102:0.5\r\n#00211:01\r\n", "", 120, 3, 2, 3000},
      {"LF line ends", "#BPM 120\n#00311:01\n#TITLE lf\n", "lf", 120, 3, 2, 6000},
      {"CR line ends", "#BPM 120\r#00311:01\r#TITLE cr\r", "cr", 120, 3, 2, 6000},
      {"no #BPM: no length", "#00311:01\r\n", "", 0, 3, 2, 0},
      {"#BPM 0 and below keep the tempo", "#BPM 120\r\n#BPM 0\r\n#BPM -5\r\n#00311:01\r\n", "", 120, 3, 2, 6000},
      {"tempo value 0 keeps the tempo", "#BPM 120\r\n#00311:01\r\n#00103:0Z\r\n", "", 120, 3, 2, 6000},
      {"tempo out of 16 bits", "#BPM 40000\r\n#00311:01\r\n", "", 40000, 3, 2, 0},
      {"measure length beyond 32 bits", "#BPM 120\r\n#00102:99999999999\r\n#00211:01\r\n", "", 120, 3, 2, 0},
      {"NUL ends the text", std::string("#TITLE A\r\n\0#TITLE B\r\n", 21), "A", 0, 3, 2, 0},
      {"empty file", "", "", 0, 3, 2, 0},
      {"lines must start with #", " #TITLE no\r\n#TITLE yes", "yes", 0, 3, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SongRecord r = Scan(c.text);
    EXPECT_EQ(r.Title, c.title);
    EXPECT_FLOAT_EQ(r.BPM, c.bpm);
    EXPECT_EQ(r.PlayLevel, c.level);
    EXPECT_EQ(r.Rank, c.rank);
    EXPECT_EQ(r.Length, c.length);
    EXPECT_EQ(r.Player, 1);
  }
}

TEST_F(ChartScanTest, EveryKeywordAndTheCounts) {
  SongRecord r = Scan(
      "*comment\r\n#PLAYER 3\r\n#GENRE   Trance  \r\n#ARTIST someone\r\n#STAGEFILE st.bmp\r\n"
      "#MIDIFILE m.mid\r\n#TOTAL 300\r\n#VOLWAV 80\r\n#WAV01 a.wav\r\n#wav02 b.wav\r\n#WAVZZ c.wav\r\n"
      "#BMP01 x.bmp\r\n#BPM 133.5\r\n#00111:0101\r\n");
  EXPECT_EQ(r.Player, 3);
  EXPECT_EQ(r.Genre, "Trance");
  EXPECT_EQ(r.Artist, "someone");
  EXPECT_EQ(r.StageFile, "st.bmp");
  EXPECT_EQ(r.MidiFile, "m.mid");
  EXPECT_EQ(r.Total, 300);
  EXPECT_EQ(r.VolWav, 80);
  EXPECT_EQ(r.WavCount, 3);
  EXPECT_EQ(r.BmpCount, 1);
  EXPECT_FLOAT_EQ(r.BPM, 133.5f);
  // The bar line of measure 1 at 192, at 134 per minute (the tempo rounded
  // to even).
  EXPECT_EQ(r.Length, static_cast<int32_t>(std::nearbyint(192.0 * 1250 / 134)));
}

TEST_F(ChartScanTest, TextEncodings) {
  EXPECT_EQ(Scan("#TITLE \x83\x65\x83\x58\x83\x67\r\n#ARTIST a\r\n").Title, "テスト");
  EXPECT_EQ(Scan("#TITLE テスト\r\n").Title, "テスト");
  EXPECT_EQ(Scan("\xEF\xBB\xBF#TITLE bom first\r\n").Title, "bom first");
  // Not UTF-8 and not CP932: undecodable bytes become U+FFFD, the rest stays.
  SongRecord r = Scan("#TITLE ok\xFF\r\n#BPM 150\r\n");
  EXPECT_EQ(r.Title.rfind("ok", 0), 0u);
  EXPECT_NE(r.Title.find("\xEF\xBF\xBD"), std::string::npos);
  EXPECT_FLOAT_EQ(r.BPM, 150);
}

// An event table far beyond the 1001 entries of old, and the length is
// still computed: 200 measures of 16 tempo changes each.
TEST_F(ChartScanTest, LongEventTablesGetALength) {
  SongRecord r = Scan(manyTempoLines(200, 16));
  const int64_t last = 199 * 192 + 180;  // the last change of measure 199
  EXPECT_EQ(r.Length, static_cast<int32_t>(last * 1250 / 120));
  // Lengths above 32 bits of position x 1250 are computed in 64 bits.
  r = Scan("#BPM 2\r\n#99911:01\r\n#00002:9999\r\n");
  const double pos = 192.0 * 9999 + 998 * 192.0;
  EXPECT_EQ(r.Length, static_cast<int32_t>(std::nearbyint(pos * 1250 / 2)));
}

// Millions of tempo pairs: changes at the same place are merged, and the
// pairs of a long line that round to place 192 of their measure (the place
// of the next bar line) are counted in their own measure.
TEST_F(ChartScanTest, MillionsOfTempoChangesStayBounded) {
  auto chart = [](const char* even, const char* odd) {
    std::string t = "#BPM 120\r\n";
    for (int m = 0; m < 10; ++m) {
      char head[16];
      std::snprintf(head, sizeof head, "#%03d03:", m);
      t += head;
      for (int k = 0; k < 200000; ++k) t += (k % 2) ? odd : even;
      t += "78\r\n";
    }
    return t;
  };
  // The last pair of measure 9 rounds to place 192 of it: position 1920.
  EXPECT_EQ(Scan(chart("78", "78")).Length, 1920 * 1250 / 120);
  // Tempo 60 and 120 by turns: somewhere between the two.
  SongRecord r = Scan(chart("3C", "78"));
  EXPECT_GE(r.Length, 1920 * 1250 / 120);
  EXPECT_LE(r.Length, 1920 * 1250 / 60);
}

TEST_F(ChartScanTest, PathsThatAreNoChart) {
  // A folder named like a chart, a missing file: an entry of empty fields.
  std::filesystem::create_directories(app_ + "/charts/dir.bms");
  ClearList();
  AddSong(app_ + "/charts/dir.bms");
  AddSong(app_ + "/charts/missing.bms");
  ASSERT_EQ(library.SongCount, 1);
  for (const SongRecord& r : library.SongList) {
    EXPECT_EQ(r.Path, "");
    EXPECT_EQ(r.PlayLevel, 0);
  }
  EXPECT_EQ(library.SongCleared.size(), 2u);
  const std::string log = LogSinceStart();
  EXPECT_NE(log.find("chart not found: " + app_ + "/charts/dir.bms (not a regular file)"), std::string::npos);
  EXPECT_NE(log.find("chart not found: " + app_ + "/charts/missing.bms (missing)"), std::string::npos);

}

// A chart that cannot be read keeps the defaults and its path.
TEST_F(ChartScanTest, UnreadableChartKeepsTheDefaults) {
  const std::string locked = WriteFile(app_ + "/charts/locked.bms", "#TITLE secret\r\n#PLAYLEVEL 9\r\n");
  ::chmod(locked.c_str(), 0);
  if (::geteuid() == 0) {
    GTEST_SKIP() << "running as root: every file is readable, the unreadable chart is not tested";
  }
  ClearList();
  AddSong(locked);
  ::chmod(locked.c_str(), 0644);
  EXPECT_EQ(library.SongList[0].Path, locked);
  EXPECT_EQ(library.SongList[0].Title, "");
  EXPECT_EQ(library.SongList[0].PlayLevel, 3);
  EXPECT_EQ(library.SongList[0].Rank, 2);
  EXPECT_NE(LogSinceStart().find("chart not read: " + locked), std::string::npos);
}

TEST_F(ChartScanTest, ListProgressAndTotalTime) {
  EXPECT_EQ(ListTimeText(3723456), "01:02:03");
  EXPECT_EQ(ListTimeText(0), "00:00:00");
  EXPECT_EQ(ListTimeText(360000000), "100:00:00");
  std::vector<std::string> captions;
  SetMenuCaptionHook([&](const std::string& c) { captions.push_back(c); });
  ClearList();
  AddSong(WriteFile(app_ + "/charts/t1.bms", "#BPM 120\r\n#00311:01\r\n"));
  AddSong(WriteFile(app_ + "/charts/t2.bms", "#BPM 120\r\n#00311:01\r\n"));
  EXPECT_EQ(library.ListTotalTime, 12000);
  ASSERT_FALSE(captions.empty());
  EXPECT_EQ(captions.back(), "Adding...0 files of 2files / 00:00:12");
  EXPECT_EQ(library.MenuCaption, captions.back());
  library.SongIndex = 1;
  library.CurrentListName = "x";
  ClearList();
  EXPECT_EQ(library.SongCount, -1);
  EXPECT_EQ(library.ListTotalTime, 0);
  EXPECT_EQ(library.SongIndex, 0);
  EXPECT_EQ(library.CurrentListName, "");
  EXPECT_TRUE(library.SongList.empty() && library.SongCleared.empty() && library.SongHasRecord.empty());
}
