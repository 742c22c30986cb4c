// Score files: the 446-byte form, where the file lives (next to the chart
// or in the ro_score tree), the ranking rules and damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "app/library/list_store.h"
#include "app/score_files.h"
#include "engine/common/app_path.h"
#include "engine/common/log.h"
#include "engine/common/record_files.h"
#include "engine/common/settings.h"
#include "engine/play_state.h"
#include "platform/file_io.h"
#include "tests/support/fixtures.h"

namespace kvt::test {
namespace {

namespace fs = std::filesystem;

// Turns pairs of hex digits into bytes, skipping blanks between pairs: "2C 01" gives two bytes. A
// single digit left at the end is dropped, because the loop needs two characters to go on.
std::string Hex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      i++;
      continue;
    }
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

// Builds an entry with just a score and a name; the other fields keep the defaults of RankEntry.
RankEntry Entry(float score, const std::string& name = "P") {
  RankEntry e;
  e.Score = score;
  e.PlayerName = name;
  return e;
}

// Gives each test a temporary folder with one chart in it and puts the library cursor on that
// chart, since LoadScoreDat and SaveScoreDat take no path and work on the song at SongIndex.
class ScoreFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = MakeTempDir("scores");
    AppPath = app_;
    chart_ = app_ + "/songs/pack/song.bms";
    WriteFile(chart_, "#TITLE t\r\n");
    library.SongList = {SongRecord{}};
    library.SongList[0].Path = chart_;
    // Here the count is the last index, not the number of records: 0 goes with one song, and the
    // empty list in the last test uses -1.
    library.SongCount = 0;
    library.SongIndex = 0;
    library.SongCleared = {false};
    library.SongHasRecord = {false};
  }
  std::string app_, chart_;
};

TEST_F(ScoreFileTest, ScoreFileBytesAreTheGolden446) {
  // The layout is a 4-byte play count, ten entries of 44 bytes and a 2-byte cleared flag: 4 + 440
  // + 2 = 446. The expected bytes are written out by hand, so a change to the writer that also
  // changes the parser to match would still be caught.
  RankList t{};
  RankEntry& e = t[0];
  e.Cleared = true;
  e.PlayerName = "ABC";
  e.Score = 150000.0f;
  e.JudgePoints = 1234.5f;
  e.HiSpeed = 1.5f;
  e.RealHiSpeed = 1.0f;
  e.MaxCombo = 300;
  e.ClassIndex = 2;
  e.HideFlags = 3;
  e.RandomFlags = 1;
  e.PlayFlags = 4;
  const int16_t counts[5] = {250, 40, 10, 2, 3};
  // The five 16-bit counts fill the last ten bytes of the entry.
  std::memcpy(e.JudgeCounts, counts, sizeof counts);
  t[1] = Entry(7.0f, "Z");

  std::string golden(446, '\0');
  auto put = [&golden](size_t at, const std::string& b) { golden.replace(at, b.size(), b); };
  put(0, Hex("03 00 00 00"));
  // Numbers are little-endian, so a combo of 300 reads 2C 01, and a true flag is FF FF. Within an
  // entry the name starts at byte 2, the score at byte 10 and the class at byte 28.
  put(4, Hex("FF FF 41 42 43 20 20 20 20 20 00 7C 12 48 00 50 9A 44 00 00 C0 3F 00 00 80 3F"
             " 2C 01 02 03 01 04 00 00 FA 00 28 00 0A 00 02 00 03 00"));
  // The second entry: a blank-padded one-letter name and its score; the
  // slots after it are all zero, except that a slot's name is blanks.
  put(48, Hex("00 00 5A 20 20 20 20 20 20 20 00 00 E0 40"));
  // Slot 2, for example, has its name at 4 + 88 + 2 = 94.
  for (size_t slot = 2; slot < 10; slot++) put(4 + 44 * slot + 2, std::string(8, ' '));
  put(444, Hex("FF FF"));
  EXPECT_EQ(ScoreFileBytes(t, 3, true), golden);

  RankList back{};
  int32_t count = 0;
  bool cleared = false;
  ASSERT_TRUE(ParseScoreFile(golden, back, count, cleared));
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(cleared);
  // Parsing keeps the blank padding, so names come back eight characters long and do not equal the
  // string that was saved.
  EXPECT_EQ(back[0].PlayerName, "ABC     ");
  EXPECT_FLOAT_EQ(back[0].Score, 150000.0f);
  EXPECT_EQ(back[0].MaxCombo, 300);
  EXPECT_EQ(back[0].JudgeCounts[4], 3);
  EXPECT_EQ(back[1].PlayerName, "Z       ");
}

TEST_F(ScoreFileTest, PathsCutAfterTheFileNamesLastDot) {
  EXPECT_EQ(ScoreFilePath("/a/b/song.bms"), "/a/b/song.ksd");
  EXPECT_EQ(ScoreFilePath("/a/b/song.v2.bme"), "/a/b/song.v2.ksd");
  EXPECT_EQ(ScoreFilePath("/a/course.lst"), "/a/course.ksd");
  // A dot in a folder name is not the file's extension.
  EXPECT_EQ(ScoreFilePath("/a.b/song"), "/a.b/song.ksd");
}

TEST_F(ScoreFileTest, FirstPlayCreatesTheFileAndEachSavedPlayCounts) {
  LoadScoreDat();
  EXPECT_EQ(ranking.ScorePlayCount, 0);
  // Saving raises the count before writing, so the missing file that loaded as 0 is created
  // holding 1.
  ASSERT_TRUE(SaveScoreDat());
  const std::string ksd = app_ + "/songs/pack/song.ksd";
  EXPECT_EQ(ReadFile(ksd).size(), 446u);
  LoadScoreDat();
  EXPECT_EQ(ranking.ScorePlayCount, 1);
  ASSERT_TRUE(SaveScoreDat());
  LoadScoreDat();
  EXPECT_EQ(ranking.ScorePlayCount, 2);
  EXPECT_FALSE(ranking.ScoreCleared);
}

// A longer file is overwritten only in its first 446 bytes. With 500 bytes on disk, the last 54
// must come back unchanged, and the count in memory goes from 4 to 5 in the file.
TEST_F(ScoreFileTest, SavingKeepsTheOldFilesBytesPastTheScore) {
  const std::string ksd = app_ + "/songs/pack/song.ksd";
  std::string old(500, '\xAA');
  WriteFile(ksd, old);
  ranking.RankTable = RankList{};
  ranking.ScorePlayCount = 4;
  ASSERT_TRUE(SaveScoreDat());
  const std::string now = ReadFile(ksd);
  ASSERT_EQ(now.size(), 500u);
  EXPECT_EQ(now.substr(0, 4), Hex("05 00 00 00"));
  EXPECT_EQ(now.substr(446), std::string(54, '\xAA'));
}

// Stands in for the folder check and reports every folder as read-only, so the test does not
// depend on file permissions.
bool AllReadOnly(const std::string&) { return true; }

TEST_F(ScoreFileTest, ReadOnlyFolderScoresGoToRoScoreKeyedByTheWholeFolder) {
  ranking.ReadOnlyFolderProbe = AllReadOnly;
  ASSERT_TRUE(SaveScoreDat());
  const std::string ro = ReadOnlyScorePath(chart_);
  // The chart's absolute folder is appended whole below ro_score, which is what keeps two folders
  // named pack apart.
  EXPECT_EQ(ro, app_ + "/_kvtfiles/ro_score" + app_ + "/songs/pack/song.ksd");
  EXPECT_EQ(ReadFile(ro).size(), 446u);
  EXPECT_FALSE(fs::exists(app_ + "/songs/pack/song.ksd"));
  LoadScoreDat();
  EXPECT_EQ(ranking.ScorePlayCount, 1);

  // Another read-only folder of the same name keeps its own count.
  const std::string other = app_ + "/elsewhere/pack/song.bms";
  WriteFile(other, "#TITLE u\r\n");
  EXPECT_NE(ReadOnlyScorePath(other), ro);
  // Moves the cursor to the second chart; a count of 1 here would mean that both charts share one
  // score file.
  library.SongList[0].Path = other;
  LoadScoreDat();
  EXPECT_EQ(ranking.ScorePlayCount, 0);
}

TEST_F(ScoreFileTest, ReadsTakeTheCopyWrittenLast) {
  const std::string ro = ReadOnlyScorePath(chart_);
  const std::string local = ScoreFilePath(chart_);
  WriteFile(ro, ScoreFileBytes(RankList{}, 7, false));
  WriteFile(local, ScoreFileBytes(RankList{}, 9, false));
  // Both times are set relative to the local file's, an hour apart, so the result does not hang on
  // how finely the file system records times.
  const auto t = fs::last_write_time(local);
  fs::last_write_time(ro, t - std::chrono::hours(1));
  LoadScoreDat();
  EXPECT_EQ(ranking.ScorePlayCount, 9);
  fs::last_write_time(ro, t + std::chrono::hours(1));
  LoadScoreDat();
  EXPECT_EQ(ranking.ScorePlayCount, 7);
}

TEST_F(ScoreFileTest, AWriteThatFailsIsReportedAndTheOldFileStays) {
  const std::string ksd = ScoreFilePath(chart_);
  WriteFile(ksd, ScoreFileBytes(RankList{}, 5, false));
  LoadScoreDat();
  // Makes the write itself fail. The hook is global, so it is cleared right after the call, before
  // it can affect other writes.
  SetAtomicWriteHookForTest([](const std::string&) { return false; });
  EXPECT_FALSE(SaveScoreDat());
  SetAtomicWriteHookForTest(nullptr);
  EXPECT_EQ(ranking.ScorePlayCount, 6);  // the raised count stays in memory
  // The old count of 5 is still on disk, while memory already holds 6.
  EXPECT_EQ(ReadFile(ksd).substr(0, 4), Hex("05 00 00 00"));
  EXPECT_EQ(logstate.MessageText, "Score File cannot be written!");
  EXPECT_NE(ReadFile(DebugLogPath()).find("SaveScoreDat: cannot write " + ksd), std::string::npos);
}

// A score ranks above the first entry it strictly beats, so ties go below, and -1 means no place.
// Empty slots score 0, which is why 0 does not rank in an empty table but 0.5 does. For 550 the
// first lower score is 500, at index 5.
TEST(RankInsert, FindsThePlaceOfANewScore) {
  RankList full{};
  for (int i = 0; i < 10; i++) full[static_cast<size_t>(i)] = Entry(static_cast<float>(1000 - 100 * i));  // 1000..100
  struct Case {
    const char* what;
    RankList table;
    float score;
    int32_t place;
  } cases[] = {
      {"empty ranking, score 0", RankList{}, 0.0f, -1},
      {"empty ranking, any score", RankList{}, 0.5f, 0},
      {"tie with first goes below it", full, 1000.0f, 1},
      {"above all", full, 1000.5f, 0},
      {"between 600 and 500", full, 550.0f, 5},
      {"tie with tenth does not rank", full, 100.0f, -1},
      {"below all", full, 50.0f, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(RankInsertIndex(c.table, c.score), c.place) << c.what;

  RankList t = full;
  // Entries from index 1 on move down one place: 900 goes from 1 to 2, and 200 from 8 to 9,
  // pushing out the 100.
  InsertRankEntry(t, 1, Entry(950.0f, "NEW"));
  EXPECT_EQ(t[1].PlayerName, "NEW");
  EXPECT_FLOAT_EQ(t[2].Score, 900.0f);
  EXPECT_FLOAT_EQ(t[9].Score, 200.0f);  // the old tenth (100) is gone
  InsertRankEntry(t, 10, Entry(1.0f));   // out of range: nothing
  InsertRankEntry(t, -1, Entry(1.0f));
  EXPECT_FLOAT_EQ(t[9].Score, 200.0f);
}

TEST_F(ScoreFileTest, BadScoreFilesReadAsFarAsTheyGoAndNeverCrash) {
  const std::string ksd = ScoreFilePath(chart_);
  std::string good = ScoreFileBytes(RankList{}, 3, true);
  std::string nanEntry = good;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The 4 skips the play count and the 10 skips the entry's flag and name.
  std::memcpy(&nanEntry[4 + 10], &nan, 4);  // entry 0's score
  nanEntry[4 + 28] = static_cast<char>(200);  // a class beyond the table
  std::string bigCount = good;
  // Little-endian for 0x7FFFFFFF, the largest int32_t, so the save further down has to raise a
  // count that cannot grow.
  bigCount.replace(0, 4, Hex("FF FF FF 7F"));
  std::string negCount = good;
  negCount.replace(0, 4, Hex("FF FF FF FF"));
  std::string random;
  uint32_t x = 12345;
  // A generator with a fixed start value gives the same bytes on every run. The unsigned product
  // wraps by definition, and the shift keeps the top byte.
  for (int i = 0; i < 446; i++) random.push_back(static_cast<char>((x = x * 1103515245u + 12345u) >> 24));
  struct Case {
    const char* what;
    std::string bytes;
    int32_t count;
  } cases[] = {
      {"empty", "", 0},
      {"count only", good.substr(0, 4), 3},
      {"cut inside an entry", good.substr(0, 30), 3},
      {"NaN score, class 200", nanEntry, 3},
      {"count 0x7FFFFFFF", bigCount, INT32_MAX},
      {"negative count", negCount, 0},
      {"random bytes", random, -2},
  };
  for (const Case& c : cases) {
    WriteFile(ksd, c.bytes);
    LoadScoreDat();
    // A negative expected count marks a case whose exact value is not checked; the range checks
    // below still apply to it.
    if (c.count >= 0) {
      EXPECT_EQ(ranking.ScorePlayCount, c.count) << c.what;
    }
    EXPECT_GE(ranking.ScorePlayCount, 0) << c.what;
    for (const RankEntry& e : ranking.RankTable) {
      // Checked for all ten slots, since damaged bytes can land in any of them. The NaN score and
      // class 200 must have been replaced while loading.
      EXPECT_TRUE(std::isfinite(e.Score) && std::isfinite(e.JudgePoints)) << c.what;
      EXPECT_LE(e.ClassIndex, 7) << c.what;
    }
    // A count at its largest stays there rather than wrapping.
    ASSERT_TRUE(SaveScoreDat()) << c.what;
    LoadScoreDat();
    // Even the files that load as 0 hold at least 1 after one save, so damage does not block later
    // plays from being counted.
    EXPECT_GE(ranking.ScorePlayCount, 1) << c.what;
  }
  // A folder where the score file should be reads as a chart never played.
  fs::remove(ksd);
  // A folder at this path exists but cannot be read as a file, which is a different failure from a
  // missing one.
  fs::create_directories(ksd);
  LoadScoreDat();
  EXPECT_EQ(ranking.ScorePlayCount, 0);
}

TEST_F(ScoreFileTest, NoChartAtTheCursorSavesNothing) {
  // Beyond the single record in the list, so there is no chart path to work from: loading yields 0
  // and saving returns false.
  library.SongIndex = 5;
  LoadScoreDat();
  EXPECT_EQ(ranking.ScorePlayCount, 0);
  EXPECT_FALSE(SaveScoreDat());
  library.SongList.clear();
  library.SongCount = -1;
  library.SongIndex = 0;
  EXPECT_FALSE(SaveScoreDat());
}

}  // namespace
}  // namespace kvt::test
