// The played-songs log: its line byte for byte, a jukebox run, a course,
// and a folder that cannot be written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "engine/chart.h"
#include "engine/common/app_path.h"
#include "engine/common/log.h"
#include "game/play_list.h"
#include "tests/support/fixtures.h"

namespace kvt {
namespace {

SongRecord song(const std::string& title, int32_t level, int32_t lengthMs, const std::string& genre = "TRANCE") {
  SongRecord r;
  r.Title = title;
  r.Artist = "XYZ";
  r.Genre = genre;
  r.PlayLevel = level;
  r.Length = lengthMs;
  return r;
}

int countOf(const std::string& hay, const std::string& needle) {
  int n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) n++;
  return n;
}

class PlayList : public ::testing::Test {
 protected:
  void SetUp() override {
    AppPath = test::MakeTempDir("lastplay");
    mkdir((AppPath + "/_kvtfiles").c_str(), 0755);
  }
  void play(int32_t stage, const SongRecord& header) {
    chart.CourseStage = stage;
    chart.ChartHeader = header;
    writePlayList();
  }
};

TEST_F(PlayList, LineIsByteExactShiftJisWithCrLf) {
  EXPECT_EQ(PlayListLine(0, song("ABC", 7, 125000)), "1>\t\x81\x9a" "7 [TRANCE] ABC / XYZ\t<02:05>\r\n");
  EXPECT_EQ(PlayListLine(2, song("ABC", 12, 59999, "")), "3>\t\x81\x9a" "12 [] ABC / XYZ\t<00:59>\r\n");
  EXPECT_EQ(PlayListLine(0, song("ABC", 1, 6000000)), "1>\t\x81\x9a" "1 [TRANCE] ABC / XYZ\t<100:00>\r\n");
  // Japanese titles in Shift-JIS; a character without a Shift-JIS form is "?".
  EXPECT_EQ(PlayListLine(0, song("曲", 1, 0, "\xF0\x9F\x8E\xB5")), "1>\t\x81\x9a" "1 [?] \x8b\xc8 / XYZ\t<00:00>\r\n");
}

TEST_F(PlayList, JukeboxRunIsNumberedAndANewRunStartsTheFileAgain) {
  play(0, song("OLD", 1, 1000));  // a line left by an earlier run
  clearPlayList();
  for (int i = 0; i < 5; i++) play(i, song("S" + std::to_string(i + 1), i + 1, 1000 * i));
  std::string log = test::ReadFile(PlayListPath());
  EXPECT_EQ(log.find("OLD"), std::string::npos);
  EXPECT_EQ(countOf(log, "\r\n"), 5);
  EXPECT_EQ(log.substr(0, 2), "1>");
  EXPECT_NE(log.find("\r\n5>\t\x81\x9a" "5 [TRANCE] S5 / XYZ\t<00:04>\r\n"), std::string::npos);

  // A run cut short after its second play.
  clearPlayList();
  play(0, song("A", 1, 0));
  play(1, song("B", 1, 0));
  EXPECT_EQ(countOf(test::ReadFile(PlayListPath()), "\r\n"), 2);
  // Clearing a file that is not there is no error.
  clearPlayList();
  clearPlayList();
  EXPECT_FALSE(playlist.FailureLogged);
}

TEST_F(PlayList, CourseWritesOneLineForTheLastStageReached) {
  clearPlayList();
  play(3, song("FOURTH", 9, 90000));  // the play left the fourth stage's row in the header
  EXPECT_EQ(test::ReadFile(PlayListPath()), "4>\t\x81\x9a" "9 [TRANCE] FOURTH / XYZ\t<01:30>\r\n");
}

TEST_F(PlayList, UnwritableFolderIsLoggedOnceAndNothingStops) {
  // The data folder is a plain file here, so nothing can be made in it
  // (this holds for root too, unlike a read-only folder).
  std::string data = AppPath + "/_kvtfiles";
  rmdir(data.c_str());
  test::WriteFile(data, "not a folder");
  const std::string oldLog = DebugLogPath();
  SetDebugLogPath(test::MakeTempDir("lastplay_log") + "/debug.txt");
  clearPlayList();
  for (int i = 0; i < 3; i++) play(i, song("X", 1, 0));
  EXPECT_TRUE(playlist.FailureLogged);
  EXPECT_EQ(test::ReadFile(data), "not a folder");
  EXPECT_EQ(countOf(test::ReadFile(DebugLogPath()), "lastplay.txt: can't"), 1);
  SetDebugLogPath(oldLog);

  // A folder where the log should be, and a FIFO: refused, never blocking.
  rmdir(data.c_str());
  std::remove(data.c_str());
  mkdir(data.c_str(), 0755);
  mkfifo(PlayListPath().c_str(), 0644);
  play(0, song("Y", 1, 0));
  std::remove(PlayListPath().c_str());
  mkdir(PlayListPath().c_str(), 0755);
  play(0, song("Y", 1, 0));
  clearPlayList();
  struct stat st {};
  EXPECT_EQ(stat(PlayListPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
}  // namespace kvt
