// The ranking entry: typed characters build the name, Enter or Escape ends
// the entry, and a finished play takes its place in the ranking.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/library/list_store.h"
#include "app/score_files.h"
#include "engine/common/app_path.h"
#include "engine/common/screen_state.h"
#include "engine/common/settings.h"
#include "engine/play_state.h"
#include "engine/replay.h"
#include "game/enter_name.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "tests/screen/screen_fixture.h"
#include "tests/support/fixtures.h"

namespace kvt::test {
namespace {

std::string Type(const std::string& start, const std::vector<int16_t>& keys) {
  replay.PlayerName = start;
  screenstate.ScreenMode = ModeNameEntry;
  for (int16_t k : keys) ProcessKey_EnterName(k);
  return replay.PlayerName;
}

TEST(EnterName, KeysBuildTheName) {
  struct Case {
    const char* what;
    std::string start;
    std::vector<int16_t> keys;
    std::string name;
    bool ended;
  } cases[] = {
      {"letters and Enter", "", {'B', 'O', 'B', 13}, "BOB", true},
      {"Enter at once keeps the offered name", "ALICE", {13}, "ALICE", true},
      {"Escape ends as well", "ALICE", {27}, "ALICE", true},
      {"an empty name becomes the default", "", {13}, "KeLv :-", true},
      {"erased to nothing becomes the default", "AB", {8, 8, 8, 27}, "KeLv :-", true},
      {"backspace on an empty name", "", {8}, "", false},
      {"blank and 127 are typed", "", {' ', 127}, std::string(" \x7F"), false},
      {"other codes are ignored", "A", {9, 10, 31, 128, 255, -1, 1000}, "A", false},
      {"backspace takes a whole character", "ヤマダ", {8}, "ヤマ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Type(c.start, c.keys), c.name) << c.what;
    EXPECT_EQ(screenstate.ScreenMode, c.ended ? ModeSongSelect : ModeNameEntry) << c.what;
  }
}

class RankingEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    ClockSetManual(true);
    ClockSet(5000);
    StartHeadlessDisplay();
    app_ = MakeTempDir("ranking");
    AppPath = app_;
    chart_ = app_ + "/songs/song.bms";
    WriteFile(chart_, "#TITLE t\r\n");
    library.SongList = {SongRecord{}};
    library.SongList[0].Path = chart_;
    library.SongCount = 0;
    library.SongIndex = 0;
    library.SongCleared = {false};
    library.SongHasRecord = {false};
    play.Gauge[0] = 50.0f;
    play.JPtsMax[0] = 180;
    play.JPts[0] = 150.0f;
    play.MaxCombo[0] = 10;
    settings.HiSpeed = 2.0f;
    settings.RealHiSpeed = 1.0f;
    // Each pump pass is one frame: one queued key is typed in it.
    AddPumpSource([this] {
      frames_++;
      ClockAdvance(16);
      if (screenstate.ScreenMode != ModeNameEntry) return;
      if (keys_.empty() || frames_ > 1000) {
        stuck_ = true;
        screenstate.ScreenMode = ModeSongSelect;
        return;
      }
      int16_t k = keys_.front();
      keys_.pop_front();
      ProcessKey_EnterName(k);
    });
  }
  void Finish(double score, const std::string& typed) {
    play.Score[0] = score;
    keys_.assign(typed.begin(), typed.end());
    keys_.push_back(13);
    frames_ = 0;
    AddScoreDat();
    EXPECT_FALSE(stuck_);
  }
  std::string app_, chart_;
  std::deque<int16_t> keys_;
  int frames_ = 0;
  bool stuck_ = false;
};

TEST_F(RankingEntry, AFirstPlayRanksFirstAndIsWrittenWithItsName) {
  LoadScoreDat();
  play.Gauge[0] = 85.0f;
  replay.PlayerName = "";
  Finish(1000.0, "BOB");
  EXPECT_EQ(ranking.EntrySuffix, "st");
  EXPECT_EQ(screenstate.ScreenMode, ModeSongSelect);
  const RankEntry& e = ranking.RankTable[0];
  EXPECT_EQ(e.PlayerName, "BOB");
  EXPECT_FLOAT_EQ(e.Score, 1000.0f);
  EXPECT_TRUE(e.Cleared);
  EXPECT_FLOAT_EQ(e.HiSpeed, 2.0f);
  EXPECT_EQ(e.ClassIndex, 2);  // 150 / 180 = 83 %: A
  EXPECT_TRUE(ranking.ScoreCleared);
  EXPECT_TRUE(library.SongCleared[0]);
  ASSERT_TRUE(SaveScoreDat());
  ranking = RankingState{};
  LoadScoreDat();
  EXPECT_EQ(ranking.ScorePlayCount, 1);
  EXPECT_EQ(ranking.RankTable[0].PlayerName, "BOB     ");
  EXPECT_TRUE(ranking.ScoreCleared);
}

TEST_F(RankingEntry, ATieGoesBelowAndTheTenthDropsOut) {
  for (int i = 0; i < RANK_ENTRIES; i++) {
    ranking.RankTable[static_cast<size_t>(i)].Score = static_cast<float>(1000 - 10 * i);
    ranking.RankTable[static_cast<size_t>(i)].PlayerName = "P" + std::to_string(i);
  }
  replay.PlayerName = "NEW";
  Finish(1000.0, "");
  EXPECT_EQ(ranking.EntrySuffix, "nd");
  EXPECT_EQ(ranking.RankTable[0].PlayerName, "P0");
  EXPECT_EQ(ranking.RankTable[1].PlayerName, "NEW");
  EXPECT_EQ(ranking.RankTable[2].PlayerName, "P1");
  EXPECT_EQ(ranking.RankTable[9].PlayerName, "P8");
  Finish(995.0, "");
  EXPECT_EQ(ranking.EntrySuffix, "rd");
  Finish(975.0, "");
  EXPECT_EQ(ranking.EntrySuffix, "th");
}

TEST_F(RankingEntry, NoRankingOrNoPlaceLeavesTheRankingButStillMarksTheClear) {
  play.Gauge[0] = 90.0f;
  play.NoRanking = true;
  Finish(500.0, "X");
  EXPECT_EQ(frames_, 0);  // no name entry ran
  EXPECT_FLOAT_EQ(ranking.RankTable[0].Score, 0.0f);
  EXPECT_TRUE(ranking.ScoreCleared);
  EXPECT_TRUE(library.SongCleared[0]);
  ASSERT_TRUE(SaveScoreDat());
  LoadScoreDat();
  EXPECT_EQ(ranking.ScorePlayCount, 1);
  EXPECT_TRUE(ranking.ScoreCleared);

  play.NoRanking = false;
  play.Gauge[0] = 10.0f;
  Finish(0.0, "X");  // score 0 on an empty ranking
  EXPECT_EQ(frames_, 0);
  EXPECT_FLOAT_EQ(ranking.RankTable[0].Score, 0.0f);
  EXPECT_TRUE(ranking.ScoreCleared);  // once cleared, always cleared
}

TEST_F(RankingEntry, TheNameIsCutToEightCharactersAtTheNextFrame) {
  replay.PlayerName = "";
  Finish(10.0, "ABCDEFGHIJ");
  EXPECT_EQ(ranking.RankTable[0].PlayerName, "ABCDEFGH");
  // The last typed name is offered again.
  EXPECT_EQ(replay.PlayerName, "ABCDEFGH");
  Finish(20.0, "");
  EXPECT_EQ(ranking.RankTable[0].PlayerName, "ABCDEFGH");
  replay.PlayerName = "";
  Finish(30.0, "");
  EXPECT_EQ(ranking.RankTable[0].PlayerName, "KeLv :-");
}

}  // namespace
}  // namespace kvt::test
