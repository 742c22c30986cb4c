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
#include "screen/skin.h"
#include "tests/screen/screen_fixture.h"
#include "tests/support/fixtures.h"

namespace kvt::test {
namespace {

// Feeds the codes straight to ProcessKey_EnterName with no pump and no frame between them. Name
// and mode are set on each call, so a case that ended the entry leaves nothing for the next one.
// Keys are delivered even after the mode has changed.
std::string Type(const std::string& start, const std::vector<int16_t>& keys) {
  replay.PlayerName = start;
  screenstate.ScreenMode = ModeNameEntry;
  for (int16_t k : keys) ProcessKey_EnterName(k);
  return replay.PlayerName;
}

// The default name comes in when the entry ends, not while the name is being erased. For "AB" with
// {8, 8, 8, 27} two backspaces empty it, the third finds nothing to take, and Escape then turns
// the empty name into the default; a lone backspace leaves it empty.
TEST(EnterName, KeysBuildTheName) {
  struct Case {
    const char* what;
    std::string start;
    std::vector<int16_t> keys;
    std::string name;
    // True when the keys must leave for song select; otherwise the mode has to stay at name entry.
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

// AddScoreDat runs the name entry inside its own call and returns once it is over, so a test
// cannot type from outside. The pump source registered in SetUp acts as the player instead, and
// Finish loads its keys beforehand.
class RankingEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock moves only when told to, here by the pump source, so timing does not depend on the
    // machine.
    ClockSetManual(true);
    ClockSet(5000);
    StartHeadlessDisplay();
    app_ = MakeTempDir("ranking");
    AppPath = app_;
    chart_ = app_ + "/songs/song.bms";
    WriteFile(chart_, "#TITLE t\r\n");
    library.SongList = {SongRecord{}};
    library.SongList[0].Path = chart_;
    // SongCount is the highest index, not the number of songs: 0 goes with one record, and -1 is
    // an empty list.
    library.SongCount = 0;
    library.SongIndex = 0;
    library.SongCleared = {false};
    library.SongHasRecord = {false};
    // The tests that expect a clear raise the gauge to 85 or 90 before they call Finish.
    play.Gauge[0] = 50.0f;
    play.JPtsMax[0] = 180;
    play.JPts[0] = 150.0f;
    play.MaxCombo[0] = 10;
    settings.HiSpeed = 2.0f;
    settings.RealHiSpeed = 1.0f;
    // Each pump pass is one frame: one queued key is typed in it.
    AddPumpSource([this] {
      // Counted before the mode is looked at, so frames_ == 0 after Finish proves that AddScoreDat
      // never pumped.
      frames_++;
      ClockAdvance(16);
      if (screenstate.ScreenMode != ModeNameEntry) return;
      // With no keys left, or after 1000 passes, the entry would wait for ever. Forcing song
      // select lets AddScoreDat return, and stuck_ makes Finish report the failure instead of
      // hanging the run.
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
  // Enter is always added after the typed text, so an empty string accepts the name already in
  // replay.PlayerName. frames_ starts again for each play, but stuck_ is kept: after one stuck
  // entry later calls fail too.
  void Finish(double score, const std::string& typed) {
    play.Score[0] = score;
    // One char becomes one key code, so the typed text has to be plain ASCII.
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
  // The state is emptied first, so what is checked below can only have come from the file.
  ranking = RankingState{};
  LoadScoreDat();
  EXPECT_EQ(ranking.ScorePlayCount, 1);
  // The file stores the name in a field of eight, filled with blanks: "BOB" comes back with five
  // of them, while the entry in memory had none.
  EXPECT_EQ(ranking.RankTable[0].PlayerName, "BOB     ");
  EXPECT_TRUE(ranking.ScoreCleared);
}

// The rows start at 1000, 990, down to 910. 1000 ties with P0 and goes second, which pushes P9
// out. 995 then stands below two scores of 1000 and is third. 975 comes after 1000, 1000, 995, 990
// and 980, so it is sixth and takes "th".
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

// The clear mark is kept apart from the ranking: it is set and saved, and the play counted,
// although no row is written.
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
  // Empty rows hold score 0 and a tie goes below, so a score of 0 finds no place even here.
  Finish(0.0, "X");  // score 0 on an empty ranking
  EXPECT_EQ(frames_, 0);
  EXPECT_FLOAT_EQ(ranking.RankTable[0].Score, 0.0f);
  EXPECT_TRUE(ranking.ScoreCleared);  // once cleared, always cleared
}

// The cut is made when a frame is drawn, not when a key is typed. One key comes per frame, so "I"
// makes nine characters, the next frame takes it off again, and "J" goes the same way.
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


// The frame with a glyph sheet whose cell for character c is a block of
// grey c, so that text can be read back from the pixels.
class NameEntryFrame : public RankingEntry {
 protected:
  // The base SetUp has to run first, since it starts the headless display and the manual clock.
  void SetUp() override {
    RankingEntry::SetUp();
    std::vector<uint32_t> glyphs;
    for (int c = 33; c <= 126; ++c) glyphs.push_back(0x010101u * static_cast<uint32_t>(c));
    skin.SkinSurfaces[1] = BlockSheet(8, 8, glyphs);
    skin.SysFontCharW = 8;
    // Rects are indexed from the blank, the sheet from '!'. 'A' is 65: rect 33, at x = (65 - 33) *
    // 8 = 256. The blank has no block, so it reads back as black.
    for (int c = 33; c <= 126; ++c) skin.SysFontRects[static_cast<size_t>(c - 32)] = Rect{(c - 33) * 8, 0, (c - 33) * 8 + 8, 8};
  }
  // n cells of text at (x, y) drawn with spacing.
  static std::string TextAt(int32_t x, int32_t y, int n, int spacing = 0) {
    std::string s;
    for (int i = 0; i < n; i++) {
      // Samples two pixels inside each cell. The spacing also stands before the first cell: at x =
      // 300 with spacing 5 the samples are at 307, 320 and 333.
      uint32_t c = Px(x + 8 * i + spacing * (i + 1) + 2, y + 2);
      s += c == 0 ? ' ' : static_cast<char>(c & 0xFF);
    }
    return s;
  }
};

TEST_F(NameEntryFrame, ShowsTheRankingWithTheNewRowBlinking) {
  RankEntry& first = ranking.RankTable[0];
  first.PlayerName = "AL";
  first.Score = 1234;
  first.JudgePoints = 567.4f;
  first.MaxCombo = 12;
  first.HiSpeed = 1.5f;
  first.RealHiSpeed = 1.0f;
  first.ClassIndex = 1;
  ranking.RankTable[2].HiSpeed = -1.0f;
  // Rows count from 0 and are 30 pixels apart from y = 80, so the new row is drawn at 110.
  ranking.EntryIndex = 1;
  ranking.EntrySuffix = "nd";
  replay.PlayerName = "BOBBYJOHNSON";
  play.JPts[0] = 150.0f;

  ClockSet(5600);  // cursor shown, arrow spacing 5, score shown
  DrawNameEntryFrame();
  EXPECT_EQ(TextAt(10, 30, 19), "YOU RANKED IN 2nd !");
  EXPECT_EQ(TextAt(40, 60, 4), "NAME");
  EXPECT_EQ(TextAt(420, 60, 5), "CLASS");
  EXPECT_EQ(TextAt(20, 80, 1), "1");
  EXPECT_EQ(TextAt(40, 80, 3), "AL ");
  EXPECT_EQ(TextAt(240, 80, 5), "00567");
  EXPECT_EQ(TextAt(290, 80, 3), "012");
  EXPECT_EQ(TextAt(340, 80, 3), "1.5");
  EXPECT_EQ(TextAt(370, 80, 4), "1.0x");
  EXPECT_EQ(TextAt(420, 80, 2), "S ");
  EXPECT_EQ(TextAt(340, 140, 4), "-1.0");  // combo-linked hi-speed
  // The new row: the name cut to 8 characters with its cursor.
  EXPECT_EQ(replay.PlayerName, "BOBBYJOH");
  EXPECT_EQ(TextAt(20, 110, 1), "2");
  EXPECT_EQ(TextAt(40, 110, 9), "BOBBYJOH_");
  EXPECT_EQ(TextAt(300, 110, 3, 5), "<<<");
  EXPECT_EQ(TextAt(340, 110, 15), "ENTER YOUR NAME");
  EXPECT_EQ(TextAt(240, 110, 5), "00150");

  ClockSet(5950);  // cursor shown, the play's numbers hidden
  DrawNameEntryFrame();
  EXPECT_EQ(TextAt(240, 110, 5), "     ");
  EXPECT_EQ(TextAt(300, 110, 3, 2), "<<<");  // 5950 rem 200 = 150: spacing 2

  // Here the cursor is off while the numbers are on, the reverse of 5950, so the two blink
  // independently.
  ClockSet(5400);  // no cursor
  DrawNameEntryFrame();
  EXPECT_EQ(TextAt(40, 110, 9), "BOBBYJOH ");
  EXPECT_EQ(TextAt(240, 110, 5), "00150");
}

}  // namespace
}  // namespace kvt::test
